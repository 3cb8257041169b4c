// The archive tool `nardex1` over the pack library's BIG code: "/e A E F" extracts a member to a
// file, "/i A E F [/c]" puts a file's bytes in as a member (/c: added when missing), "/r A" rebuilds.
#pragma once

#include <string>
#include <vector>

namespace kittools {

// Runs one command line (the words after the program name, empty ones dropped by toolWords).
// Gives the exit status (archivestatus.h): 0 done, 1 failed, 2 not a command; "/e" also 3 when the
// archive holds no such member and 4 when the archive cannot be read. A failure prints one line.
// Archives are only ever replaced whole, through a temporary file beside them.
// An insertion or a rebuild holds the archive's change lock from before it reads it until the new
// one is in place.
int nardex1(const std::vector<std::string>& words);

} // namespace kittools
