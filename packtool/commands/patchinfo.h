// The patch-infofile of "-makepatch": a message between two "!message" lines, then one pack path
// a line, with ";" and "#" comment lines anywhere.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace nardex {

// The next line of the text from `cursor` on, comment lines skipped; the cursor moves behind the
// line and the run of line breaks after it. None at the end of the text. Only a line break at the
// very start gives an empty line.
std::optional<std::string> readinfoline(const std::string& text, std::size_t& cursor);

struct PatchInfo {
    std::string message;            // the message lines joined with nothing between them
    std::vector<std::string> packs; // paths relative to the current folder and to the reference folder
};

// Fatal "patch-infofile syntax error" when the opening or the closing "!message" line is missing.
PatchInfo readpatchinfo(const std::string& text);

} // namespace nardex
