// The demo game as the main program and the end-to-end tests rely on it: the game files' sizes and
// patch records, both kit table layouts, kit textures in both archives and none for some teams,
// and archives that the console tool lists cleanly.
#include "gameformats/byteblocks.h"
#include "gameformats/demoteams.h"
#include "gameformats/kitnames.h"
#include "testhost.h"
#include "toolstest.h"

#include <gtest/gtest.h>

using namespace kittools;

namespace {

std::string datafile(const std::string& name) {
    return demodatafolder() + "/" + name;
}

TEST(DemoGame, LaysOutAGameFolderWithABlankAndAFourLetterDataFolder) {
    const std::string& data = demodatafolder();
    EXPECT_NE(data.find("Demo Game/data"), std::string::npos);
    const Bytes fat = readfile(datafile("fifa.fat"));
    ASSERT_GT(fat.size(), 51020u);
    EXPECT_EQ((fat.size() - 51020) % 20, 0u);
    int patchable = 0;
    for (std::size_t at = 51020; at + 3 <= fat.size(); at += 20)
        patchable += fat[at] == 0x50 && fat[at + 1] == 0x57 && fat[at + 2] == 0x01;
    EXPECT_GT(patchable, 0);
    EXPECT_LT(patchable * 20, int(fat.size() - 51020)); // near misses too

    const Bytes big = readfile(datafile("cmn/be/drcscr.big"));
    const Bytes bin = readfile(datafile("cmn/be/drcscr.bin"));
    ASSERT_GE(big.size(), 6422u);
    ASSERT_GE(bin.size(), 5077u);
    for (std::size_t at : {1549u, 3173u, 4797u, 6421u}) EXPECT_EQ(big[at], 1);
    EXPECT_EQ(bin[5056], 143);
    EXPECT_EQ(bin[5076], 143);
}

// Kit table offset T at 44, next table N at 48: inner layout T <= N by default, T > N on request.
TEST(DemoGame, CoversBothKitTableLayouts) {
    nardex::test::ScratchDir dir;
    ASSERT_EQ(
        runprogram(DEMOGAME_EXE, {dir.path().string(), "--archive-mib", "0", "--kit-table-last"}, dir.path().string())
            .status,
        0);
    for (const auto& [db, last] : {std::pair{readfile(datafile("cmn/fifa.db")), false},
                                   std::pair{readfile(dir.file("Demo Game/data/cmn/fifa.db")), true}}) {
        const std::uint32_t t = ByteReader(db).le24(44), n = ByteReader(db).le24(48);
        EXPECT_EQ(t > n, last);
        const std::uint32_t end = last ? std::uint32_t(db.size()) : n;
        const std::uint32_t count = ByteReader(db).le16(t);
        EXPECT_EQ(8 + 32 * count, end - t);
        // Records of one team stay together, codes ascending: what the record insertion walks.
        for (std::uint32_t i = 1; i < count; ++i) {
            const std::size_t prev = t + 8 + 32 * (i - 1), rec = t + 8 + 32 * i;
            if (ByteReader(db).le16(prev) == ByteReader(db).le16(rec)) {
                EXPECT_LT(db[prev + 4], db[rec + 4]);
            }
        }
    }
}

TEST(DemoGame, ArchivesListCleanlyAndHoldKitsForSomeTeamsOnly) {
    std::string listing;
    for (const char* archive : {"zdata_04.big", "zdata_05.big", "gui/kits/kits.big"}) {
        const RunResult r = runprogram(NARDEX_EXE, {"-l", datafile(archive)}, demodatafolder());
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(r.output.find("couldn't"), std::string::npos) << r.output;
        listing += r.output;
    }
    const auto holds = [&](int code, int id, const char* size) {
        return listing.find(std::string(size) + " " + kitTextureName(code, id)) != std::string::npos;
    };
    EXPECT_TRUE(holds(0, 29, "87888"));
    EXPECT_TRUE(holds(1, 29, "87888")); // the away kit of 29 lies in the second archive
    EXPECT_TRUE(holds(0, 30, "87888"));
    EXPECT_TRUE(holds(2, 31, "350052"));
    EXPECT_TRUE(holds(5, 6008, "87888"));
    for (const auto& team : demoTeams())
        if (team.archived.empty()) {
            EXPECT_EQ(listing.find("_0_" + std::to_string(team.id) + ".fsh"), std::string::npos) << team.name;
        }
    EXPECT_NE(listing.find("data/gui/kits/k7.big"), std::string::npos);
}

// A script run on the game's files tells from nardex's exit status whether a command did its job.
TEST(DemoGame, NardexExitStatusTellsFailureFromSuccess) {
    nardex::test::ScratchDir dir;
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* printed;
    };
    const Case cases[] = {
        {{"-l", datafile("gui/kits/kits.big")}, 0, "Directory '"},
        {{"-u", datafile("gui/kits/kits.big"), "data/gui/kits/k7.big"}, 0, " data/gui/kits/k7.big\n"},
        {{"-u", datafile("zdata_04.big"), "no_such_kit.fsh"}, 1, "opened\n"},
        {{"-egif", datafile("zdata_04.big"), "no_such_kit.fsh"}, 1, "opened\n"},
        {{"-l", datafile("cmn/fifa.db")}, 1, "couldn't scan packfile '"},
        {{"-compress", "missing.bin", "out.bin"}, 1, "couldn't open 'missing.bin' for reading\n"},
        {{"-compress", datafile("fifa.fat"), "."}, 1, "couldn't open '.' for writing: "}, // and the system's reason
        {{"-patch", "x"}, 1, "not implemented yet\n"},
        {{"-r", "-pal", "missing.pal", "kit.fsh", "a.bmp", "0000"}, 1, "couldn't open palette file 'missing.pal'\n"},
        {{"-bogus", "x"}, 2, "\nunknown command or not enough parameters\n"},
        {{"-p", datafile("zdata_04.big")}, 2, "\nunknown command or not enough parameters\n"},
    };
    for (const Case& c : cases) {
        const RunResult r = runprogram(NARDEX_EXE, c.args, dir.path().string());
        EXPECT_EQ(r.status, c.status) << c.args[0] << " " << c.args[1] << "\n" << r.output;
        EXPECT_NE(r.output.find(c.printed), std::string::npos) << r.output;
    }
}

} // namespace
