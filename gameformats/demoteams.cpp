// The demo teams. Names are made up; ids sit around the archive boundary at 30 on purpose.
#include "gameformats/demoteams.h"

#include "gameformats/kitnames.h"

namespace kittools {

// The list is built on the first call and lives until the program ends, so references into it stay
// valid.
const std::vector<DemoTeam>& demoTeams() {
    // Values are matched to DemoTeam's fields by position: name, id, shirt, trim, shorts, pattern,
    // archived kits, minikits. The three colours share a type, so swapping them still compiles. In
    // Brookvale's row, {0, true} is one archived kit of code 0 with the large texture.
    static const std::vector<DemoTeam> teams = {
        {"Ashford Rovers", 1, 0x1d4ed8, 0xffffff, 0xffffff, 1, {{0, false}, {1, false}}, 3},
        {"Brookvale United", 5, 0xc8102e, 0xffffff, 0x111111, 0, {{0, true}}, 3},
        {"Castlemoor Athletic", 7, 0x15803d, 0xfacc15, 0x15803d, 2, {}, 2},
        {"Dunmere City", 12, 0x7dd3fc, 0x0c4a6e, 0xffffff, 0, {{0, false}, {1, false}, {3, false}}, 3},
        {"Eastholm Wanderers", 21, 0xf97316, 0x111111, 0x111111, 3, {}, 3},
        {"Fernbridge Town", 28, 0x6b21a8, 0xfde047, 0x6b21a8, 4, {{0, false}}, 2},
        {"Glenport Albion", 29, 0xffffff, 0x1e3a8a, 0x1e3a8a, 0, {{0, false}, {1, false}}, 3},
        {"Harrowgate Harriers", 30, 0xb91c1c, 0x111111, 0xffffff, 1, {{0, false}}, 3},
        {"Ironbury Forest", 31, 0x166534, 0xffffff, 0xffffff, 2, {{0, false}, {2, true}}, 3},
        {"Kingsreach FC", 40, 0x111827, 0xe5e7eb, 0x111827, 1, {{0, false}}, 2},
        {"Lakeside Olympic", 101, 0x0ea5e9, 0xffffff, 0x0ea5e9, 3, {}, 3},
        {"Marlow Heath", 240, 0xfbbf24, 0x1f2937, 0x1f2937, 4, {{0, true}, {1, false}}, 0},
        {"Referee Kit", 999, 0x111111, 0xffffff, 0x111111, 0, {}, 0},
    };
    return teams;
}

const std::vector<int>& demoRefereeKits() {
    static const std::vector<int> ids = {6008, 6000, 6003};
    return ids;
}

const char* demoArchiveFor(int code, int id) {
    // The referee code decides before the id is looked at, so even id 1 goes to the second
    // archive. For other codes, id 29 stays in the first with code 0 and moves with code 1, while
    // id 30 stays there with both.
    if (code == refereecode || id > 30 || (id == 29 && code == 1)) return kitarchives[1];
    return kitarchives[0];
}

std::string teamsIni() {
    std::string text;
    // Names are quoted but not escaped, so a name must not hold a double quote itself. The first
    // record reads "Ashford Rovers",1 and the last one ends with a line break too.
    for (const auto& team : demoTeams()) text += "\"" + team.name + "\"," + std::to_string(team.id) + "\r\n";
    return text;
}

} // namespace kittools
