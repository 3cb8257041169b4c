// An FTP server's folder listing (MLSD facts, or Unix-style LIST lines) in the form the sharing
// window lists: "name\r\n" per file, "name/\r\n" per folder. Plain C++: the server's bytes are
// outside input, and this reader is fuzzed.
#pragma once

#include <string>
#include <string_view>

namespace lw::ftplisting {

// A listing reply larger than this is refused: no real folder comes near it.
constexpr std::size_t maxReplyBytes = 4u << 20;

// "." and "..", and names holding '/', a control character (CR, LF, NUL, a tab, C1 controls),
// a line or paragraph separator or a mark that turns the text around (U+061C, U+200E, U+200F,
// U+202A to U+202E, U+2066 to U+2069), or that are not valid UTF-8, are left out: such a name is
// not one the window could show as it is or send back as the server holds it.
std::string fromMlsd(std::string_view reply);
std::string fromList(std::string_view reply);

} // namespace lw::ftplisting
