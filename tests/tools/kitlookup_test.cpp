// Where the renderer stand-in finds a kit: loose in the game folder first, then in the kit archives
// of the data folder; names without regard to case.
#include "gameformats/bigfiles.h"
#include "gameformats/kitlookup.h"
#include "testhost.h"
#include "toolstest.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace kittools;

namespace {

class KitLookup : public testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(dir.file("Data/CMN/be"));
        writefile(dir.file("Data/ZDATA_05.BIG"),
                  bigBytes({bigMember("Kit.fsh", Bytes{5, 5}), bigMember("other", {1})}));
    }
    nardex::test::ScratchDir dir;
};

TEST_F(KitLookup, FindsTheDataFolderAndTheArchivedKitWithoutRegardToCase) {
    const auto data = findDataFolder(dir.path().string());
    ASSERT_TRUE(data);
    EXPECT_EQ(*data, dir.file("Data"));
    const auto found = findKitTexture(dir.path().string(), data, "KIT.FSH");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->bytes, (Bytes{5, 5}));
    EXPECT_EQ(found->source, dir.file("Data/ZDATA_05.BIG"));
    EXPECT_FALSE(findKitTexture(dir.path().string(), data, "absent.fsh"));
}

TEST_F(KitLookup, ALooseKitInTheGameFolderComesFirst) {
    writefile(dir.file("kit.FSH"), Bytes{7});
    const auto found = findKitTexture(dir.path().string(), findDataFolder(dir.path().string()), "Kit.fsh");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->bytes, Bytes{7});
}

} // namespace
