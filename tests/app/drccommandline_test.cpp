// The renderer's preview command line, its words, and the kit class of the renderer script.
#include "core/drccommandline.h"

#include "apptesthelpers.h"

#include <gtest/gtest.h>

using namespace lw;

TEST(DrcCommandLine, WholeLines) {
    struct Case {
        const char* what;
        DrcChoice choice;
        QString line;
        QString homeKit;
        int kitClass;
    };
    const QString game = QStringLiteral("/games/Demo Game/");
    const std::vector<Case> cases = {
        {"not windowed: two blanks before RESOLUTION",
         {"800x600", false, 12, KitType::Away, false, 6008},
         "/games/Demo Game/drc.exe -skip_fe=1 REF_HEAD_OVERRIDE=104 NOLOSSFOCUS=1  RESOLUTION=800x600x32 AUDIO=0 "
         "SGR_DISABLE_PERFORMANCE_STATS = 1 RENDER_QUALITY =2 home_team=12 away_team=12 STADIUM_MODEL=89 "
         "Home_kit=1 REF_KIT_OVERRIDE=6008",
         "1",
         1},
        {"windowed",
         {"1024x768", true, 40, KitType::Training, false, 6000},
         "/games/Demo Game/drc.exe -skip_fe=1 REF_HEAD_OVERRIDE=104 NOLOSSFOCUS=1 windowed RESOLUTION=1024x768x32 "
         "AUDIO=0 SGR_DISABLE_PERFORMANCE_STATS = 1 RENDER_QUALITY =2 home_team=40 away_team=40 STADIUM_MODEL=89 "
         "Home_kit=6 REF_KIT_OVERRIDE=6000",
         "6",
         1},
        {"referee with goalkeeper kit: class 3, Home_kit 2",
         {"640x480", false, 12, KitType::Goalkeeper, true, 6701},
         "/games/Demo Game/drc.exe -skip_fe=1 REF_HEAD_OVERRIDE=104 NOLOSSFOCUS=1  RESOLUTION=640x480x32 AUDIO=0 "
         "SGR_DISABLE_PERFORMANCE_STATS = 1 RENDER_QUALITY =2 home_team=12 away_team=12 STADIUM_MODEL=89 "
         "Home_kit=2 REF_KIT_OVERRIDE=6701",
         "2",
         3},
        {"goalkeeper kit",
         {"640x480", false, 7, KitType::Goalkeeper, false, 6008},
         "/games/Demo Game/drc.exe -skip_fe=1 REF_HEAD_OVERRIDE=104 NOLOSSFOCUS=1  RESOLUTION=640x480x32 AUDIO=0 "
         "SGR_DISABLE_PERFORMANCE_STATS = 1 RENDER_QUALITY =2 home_team=7 away_team=7 STADIUM_MODEL=89 "
         "Home_kit=2 REF_KIT_OVERRIDE=6008",
         "2",
         2},
        {"third kit is code 3",
         {"640x480", false, 7, KitType::Third, false, 6008},
         "/games/Demo Game/drc.exe -skip_fe=1 REF_HEAD_OVERRIDE=104 NOLOSSFOCUS=1  RESOLUTION=640x480x32 AUDIO=0 "
         "SGR_DISABLE_PERFORMANCE_STATS = 1 RENDER_QUALITY =2 home_team=7 away_team=7 STADIUM_MODEL=89 "
         "Home_kit=3 REF_KIT_OVERRIDE=6008",
         "3",
         1},
        {"no kit type: Home_kit empty",
         {"640x480", false, 7, std::nullopt, false, 6008},
         "/games/Demo Game/drc.exe -skip_fe=1 REF_HEAD_OVERRIDE=104 NOLOSSFOCUS=1  RESOLUTION=640x480x32 AUDIO=0 "
         "SGR_DISABLE_PERFORMANCE_STATS = 1 RENDER_QUALITY =2 home_team=7 away_team=7 STADIUM_MODEL=89 "
         "Home_kit= REF_KIT_OVERRIDE=6008",
         "",
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DrcCommandLine(game, c.choice), c.line);
        EXPECT_EQ(homeKit(c.choice), c.homeKit);
        EXPECT_EQ(kitClassValue(c.choice), c.kitClass);
    }
}

TEST(DrcCommandLine, WordsAfterTheProgramAsTheRendererGetsThem) {
    const QStringList words = drcArguments({"800x600", false, 12, KitType::Home, false, 6008});
    EXPECT_EQ(words,
              (QStringList{"-skip_fe=1", "REF_HEAD_OVERRIDE=104", "NOLOSSFOCUS=1", "RESOLUTION=800x600x32", "AUDIO=0",
                           "SGR_DISABLE_PERFORMANCE_STATS", "=", "1", "RENDER_QUALITY", "=2", "home_team=12",
                           "away_team=12", "STADIUM_MODEL=89", "Home_kit=0", "REF_KIT_OVERRIDE=6008"}));
}

TEST(DrcCommandLine, OnlyDigitsXDigitsWithoutAZeroSideIsAResolution) {
    for (const char* good : {"800x600", "1024x768", "1x1", "0800x600"}) EXPECT_TRUE(validResolution(good)) << good;
    for (const char* bad :
         {"", "800", "800x", "x600", "800X600", " 800x600", "800x600 windowed", "800x600x32", "-1x600", "8OOx600",
          "800x600;", "0x0", "0x600", "800x0", "000x600", "99999999999x600", "800x4294967297"})
        EXPECT_FALSE(validResolution(bad)) << bad;
}
