// An FTP server's folder listing (MLSD facts, or Unix-style LIST lines) in the form the sharing
// window lists: "name\r\n" per file, "name/\r\n" per folder. Plain C++: the server's bytes are
// outside input, and this reader is fuzzed.
#pragma once

#include <string>
#include <string_view>

namespace lw::ftplisting {

// "." and "..", and names holding CR, LF, NUL or '/', are left out.
std::string fromMlsd(std::string_view reply);
std::string fromList(std::string_view reply);

} // namespace lw::ftplisting
