// Tiny packs of every format the scanners know, built in code for the container tests.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace nardex::test {

using Members = std::vector<std::pair<std::string, std::string>>; // name, bytes

std::string le32(unsigned v);
std::string be32(unsigned v);

// The editable formats as their writers lay them out.
std::string bigpack(const Members& members);
std::string c0fbpack(const Members& members);
std::string fstpack(const Members& members);
// Read-only formats: members stored back to back after the directory.
std::string maspack(const Members& members);
std::string apukpack(const Members& members);
std::string qpppack(const Members& members); // names of exactly four characters
// An SHPI file with directory id `id`; each record is the given bytes (use shpirecord for images).
std::string shpifile(const std::string& id, const Members& records, unsigned gap = 0);
std::string shpirecord(unsigned char type, unsigned width, unsigned height, const std::string& pixels);
// An ORIP object named `name` with a table of row names.
std::string oripobject(const std::string& name, const std::vector<std::string>& rows);

} // namespace nardex::test
