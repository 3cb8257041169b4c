// Reading and writing teams.ini.
#include "gameformats/teamsfile.h"

#include <gtest/gtest.h>

using lw::TeamRecord;

// Each case gives raw file bytes and the records parseTeams must return from them. Fields are
// paired as name then id whether a comma or a line end separates them, so a record may span lines:
// "B",13,"C" followed by 14 on the next line gives B=13 and C=14. Expected names are UTF-8, while
// the input bytes are Windows-1252.
TEST(TeamsFile, ReadsLikeDelimitedInput) {
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<TeamRecord> expected;
    };
    const std::vector<Case> cases = {
        {"plain records", "\"Arsenal\",1\r\n\"Chelsea\",5\r\n", {{"Arsenal", 1}, {"Chelsea", 5}}},
        {"comma inside quotes", "\"Club, The\",7\r\n", {{"Club, The", 7}}},
        {"pairs across lines", "\"A\"\r\n12\r\n\"B\",13,\"C\"\r\n14\r\n", {{"A", 12}, {"B", 13}, {"C", 14}}},
        {"blanks around fields dropped", "  \"A\"  ,  3  \r\n", {{"A", 3}}},
        {"quoted blanks kept", "\" A \",3\r\n", {{" A ", 3}}},
        {"unquoted name", "Real Club , 4\n", {{"Real Club", 4}}},
        {"text after the closing quote dropped", "\"A\"xyz,4\r\n", {{"A", 4}}},
        {"lone LF and CR line ends", "\"A\",1\n\"B\",2\r\"C\",3", {{"A", 1}, {"B", 2}, {"C", 3}}},
        {"blank lines skipped", "\r\n\r\n\"A\",1\r\n\r\n\"B\",2\r\n\r\n", {{"A", 1}, {"B", 2}}},
        {"missing id after a comma is 0", "\"A\",\r\n\"B\",2\r\n", {{"A", 0}, {"B", 2}}},
        {"trailing name without id dropped", "\"A\",1\r\n\"B\"\r\n", {{"A", 1}}},
        {"id not a number is 0", "\"A\",abc\r\n\"B\",12ab\r\n", {{"A", 0}, {"B", 12}}},
        {"id too large is 0", "\"A\",99999999999\r\n", {{"A", 0}}},
        {"negative id", "\"A\",-3\r\n", {{"A", -3}}},
        {"Windows-1252 names", "\"Caf\xe9 \x80\x9f\",1\r\n", {{"Caf\xc3\xa9 \xe2\x82\xac\xc5\xb8", 1}}},
        {"empty file", "", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(lw::parseTeams(c.bytes), c.expected) << c.what;
}

// Names go in as UTF-8 and come out as one byte per character: C3 A9 becomes E9 and the euro sign
// becomes 80. A character that Windows-1252 lacks is written as '?', so such a name does not
// survive being written and read back.
TEST(TeamsFile, WritesQuotedNamesInWindows1252) {
    EXPECT_EQ(lw::formatTeams({{"Caf\xc3\xa9", 12}, {"Referee Kit", 0}, {"\xe2\x82\xac \xe4\xb8\xad", -1}}),
              "\"Caf\xe9\",12\r\n\"Referee Kit\",0\r\n\"\x80 ?\",-1\r\n");
}

TEST(TeamsFile, LeadingNumberTakesTheDigitsUpFront) {
    // Leading blanks and one sign are accepted, and reading stops at the first character that is
    // not a digit. A value outside 32 bits gives 0 rather than the nearest limit: 2147483647 is
    // kept, 2147483648 becomes 0. The lowest value is spelled as a subtraction because 2147483648
    // does not fit an int literal.
    const std::vector<std::pair<std::string, std::int32_t>> cases = {{"123", 123},
                                                                     {" 45x", 45},
                                                                     {"x45", 0},
                                                                     {"", 0},
                                                                     {"-7", -7},
                                                                     {"+8", 8},
                                                                     {"2147483647", 2147483647},
                                                                     {"2147483648", 0},
                                                                     {"-2147483648", -2147483647 - 1}};
    for (const auto& [text, value] : cases) EXPECT_EQ(lw::leadingNumber(text), value) << text;
}
