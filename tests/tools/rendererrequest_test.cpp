// The renderer stand-in's reading of the preview command line and of the script bytes.
#include "gameformats/kitnames.h"
#include "gameformats/rendererrequest.h"

#include <gtest/gtest.h>

using namespace kittools;

namespace {

TEST(RendererRequest, ReadsTheWordsItKnowsAndIgnoresTheRest) {
    const RendererRequest r = parseRendererArgs(
        {"-skip_fe=1", "windowed", "RESOLUTION=1024x768x32", "SGR_DISABLE_PERFORMANCE_STATS", "=", "1",
         "RENDER_QUALITY", "=2", "home_team=29", "away_team=31", "Home_kit=1", "REF_KIT_OVERRIDE=6008"});
    EXPECT_TRUE(r.windowed);
    EXPECT_EQ(r.width, 1024);
    EXPECT_EQ(r.height, 768);
    EXPECT_EQ(r.hometeam, 29);
    EXPECT_EQ(r.homekit, 1);
    EXPECT_EQ(r.refereekit, 6008);
}

struct Case {
    std::vector<std::string> words;
    int kitclass;
    std::optional<std::string> texture;
    int width, height;
};

TEST(RendererRequest, NamesTheTextureByKitClassAndKeepsSaneSizes) {
    const Case cases[] = {
        {{"home_team=12", "Home_kit="}, 1, kitTextureName(0, 12), 800, 600},  // no kit type: home
        {{"home_team=31", "Home_kit=2"}, 2, kitTextureName(2, 31), 800, 600}, // goalkeeper
        {{"home_team=12", "Home_kit=2", "REF_KIT_OVERRIDE=6000"}, 3, kitTextureName(5, 6000), 800, 600},
        {{"Home_kit=0"}, 1, std::nullopt, 800, 600}, // no team
        {{"home_team=7", "RESOLUTION=640x480x32"}, 1, kitTextureName(0, 7), 640, 480},
        {{"home_team=7", "RESOLUTION=99999x480x32"}, 1, kitTextureName(0, 7), 800, 600},
        {{"home_team=7", "RESOLUTION=garbage", "home_team=x"}, 1, std::nullopt, 800, 600},
    };
    for (const auto& c : cases) {
        const RendererRequest r = parseRendererArgs(c.words);
        EXPECT_EQ(requestedTexture(r, c.kitclass), c.texture) << c.words[0];
        EXPECT_EQ(r.width, c.width) << c.words.back();
        EXPECT_EQ(r.height, c.height) << c.words.back();
    }
}

TEST(RendererRequest, ScriptBytesOutsideTheFileAreNone) {
    Bytes bin(5077, 0);
    bin[5056] = 159;
    EXPECT_EQ(scriptByte(bin, drcscript::viewat), 159);
    EXPECT_EQ(scriptByte(Bytes(5056, 0), drcscript::viewat), std::nullopt);
}

} // namespace
