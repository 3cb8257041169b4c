// The team list file teams.ini: records of a quoted name and a numeric id, read with the rules
// of delimited sequential input (8-bit Windows-1252 text) and written back one record a line.
// Plain C++ so it can be fuzzed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lw {

struct TeamRecord {
    std::string name; // UTF-8
    std::int32_t id = 0;
    bool operator==(const TeamRecord&) const = default;
};

// Fields are taken two by two (name, id) regardless of line ends; a trailing name without its
// id is dropped. An id that does not begin with a number, or does not fit, reads as 0.
std::vector<TeamRecord> parseTeams(std::string_view bytes);
// "\"name\",id\r\n" per record, names encoded in Windows-1252 ('?' for what it cannot hold).
std::string formatTeams(const std::vector<TeamRecord>& records);

// Windows-1252 <-> UTF-8.
std::string cp1252ToUtf8(std::string_view bytes);
std::string utf8ToCp1252(std::string_view text);

// The leading decimal number of a text after blanks (optional sign); 0 when there is none or
// it does not fit 32 bits.
std::int32_t leadingNumber(std::string_view text);

} // namespace lw
