// The demo game's teams: the names and ids of the shipped team list, their kit colours, and which
// of their kits the demo game's archives hold (so both roads of making a kit can be tried).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kittools {

struct DemoKit {
    int code = 0;     // kit code inside the texture name
    bool big = false; // a 1024x512 texture instead of 512x256
};

struct DemoTeam {
    std::string name;
    int id = 0;
    std::uint32_t shirt = 0, trim = 0, shorts = 0; // 0xRRGGBB
    int pattern = 0;                               // 0 plain, 1 stripes, 2 hoops, 3 halves, 4 sash
    std::vector<DemoKit> archived;                 // kits inside zdata_04.big / zdata_05.big
    int minikits = 3;                              // pictures in the team's minikit collection (0: no pack)
};

// Every demo team, in the order of the shipped teams.ini; the last is "Referee Kit".
const std::vector<DemoTeam>& demoTeams();

// Referee kits (code 5) the demo archives hold, by referee kit id.
const std::vector<int>& demoRefereeKits();

// The archive a kit belongs in, by the main program's rule (ids above 30 and the away kit of 29 in
// the second archive; 30 is kept in the first).
const char* demoArchiveFor(int code, int id);

// The teams.ini text: one record per team, "name",id, lines ended by CR LF.
std::string teamsIni();

} // namespace kittools
