// The archive tool `nardex1` over the pack library's BIG code: "/e A E F" extracts a member to a
// file, "/i A E F [/c]" puts a file's bytes in as a member (/c: added when missing), "/r A" rebuilds.
#pragma once

#include <string>
#include <vector>

namespace kittools {

// Runs one command line (the words after the program name, empty ones dropped by toolwords).
// Gives the exit status: 0 done, 1 failed (one line printed), 2 not a command.
// Archives are only ever replaced whole, through a temporary file beside them; an insertion or a
// rebuild holds the archive's change lock from before it reads it until the new one is in place.
int nardex1(const std::vector<std::string>& words);

} // namespace kittools
