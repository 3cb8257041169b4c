// The exit statuses of the archive tool `nardex1`, shared with the main program, which tells by
// them alone whether an extraction found its member, found none, or could not read the archive.
#pragma once

namespace kittools::archivestatus {

constexpr int done = 0;
constexpr int failed = 1;     // anything else that went wrong (a file that cannot be written)
constexpr int usage = 2;      // not a command
constexpr int noentry = 3;    // the archive was read and holds no such member
constexpr int unreadable = 4; // the archive cannot be opened or read

} // namespace kittools::archivestatus
