// Names without regard to case, as the Windows file system the game files were made on treats
// them: the one fold for sorting and matching names, and the lookup of a real file by such a name.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace nardex {

// Names compared without regard to case: letters fold to lower case, so "_[\]^`" sort before
// the letters. The one fold used for sorting and every name match of the tool.
int comparenames(std::string_view a, std::string_view b);
bool samename(std::string_view a, std::string_view b);

// The path of the existing file or folder `relative` ("/" between its parts) under `base`, each
// part matched by samename, an exact spelling first; none when a part is missing or a folder
// cannot be read. An empty base is the current folder.
std::optional<std::string> findcaseless(const std::string& base, const std::string& relative);

} // namespace nardex
