// The shipped data files as the main program relies on them: lengths, offsets and header fields of
// the templates, the team list, and the window pictures' key colour.
#include "gameformats/byteblocks.h"
#include "gameformats/dds.h"
#include "gameformats/dxt1.h"
#include "gameformats/fshlayout.h"
#include "toolstest.h"

#include <QImage>

#include <gtest/gtest.h>

using namespace kittools;

namespace {

// Names are relative to DATA_DIR and may include subfolders, as in "gui/kits/kit.fsh".
Bytes datafile(const std::string& name) {
    return readfile(std::string(DATA_DIR) + "/" + name);
}

// What one shipped kit template must look like. fshsize and ddssize are whole file lengths; zeroat
// and digitsat are byte offsets into the .fsh file, to the zero byte right after the pixel data
// and to a run of eight ASCII digits behind it.
struct KitTemplateCase {
    const char* fsh;
    const char* dds;
    int width, height, levels;
    std::size_t fshsize, ddssize, zeroat, digitsat;
};

// GoogleTest finds this by argument type, so it has to stay in the namespace of the struct; a
// failing case is then shown by its file name instead of as raw bytes.
void PrintTo(const KitTemplateCase& c, std::ostream* os) {
    *os << c.fsh;
}

class KitTemplates : public testing::TestWithParam<KitTemplateCase> {};

TEST_P(KitTemplates, HaveTheLayoutTheKitBuildReliesOn) {
    const auto& c = GetParam();
    const Bytes fsh = datafile(c.fsh);
    const Bytes dds = datafile(c.dds);
    // Both lengths are asserted, not just expected: the fixed offsets read below are in range only
    // for files of these sizes.
    ASSERT_EQ(fsh.size(), c.fshsize);
    ASSERT_EQ(dds.size(), c.ddssize);
    EXPECT_EQ(std::string(fsh.begin(), fsh.begin() + 4), "SHPI");
    EXPECT_EQ(ByteReader(fsh).le32(4), c.fshsize);
    EXPECT_EQ(ByteReader(fsh).le32(8), 1u);
    // The single directory entry fills bytes 16 to 23, its record offset in the last four. With
    // the gap the record starts at 32, and its pixels follow a 16-byte header at 48.
    EXPECT_EQ(ByteReader(fsh).le32(20), 32u); // record after an 8-byte gap
    EXPECT_EQ(fsh[32], 0x60);
    EXPECT_EQ(ByteReader(fsh).le16(36), unsigned(c.width));
    EXPECT_EQ(ByteReader(fsh).le16(38), unsigned(c.height));
    // The pixel data from 48 are a whole DXT1 chain: the same blocks the DDS template carries.
    EXPECT_TRUE(std::equal(dds.begin() + 128, dds.end(), fsh.begin() + 48));
    // For template0.fsh: 48 + 87528 - 128 = 87448, the first byte after the smallest level.
    EXPECT_EQ(c.zeroat, 48 + dds.size() - 128);
    EXPECT_EQ(fsh[c.zeroat], 0);
    for (std::size_t i = c.digitsat; i < c.digitsat + 8; ++i) EXPECT_TRUE(fsh[i] >= '0' && fsh[i] <= '9') << i;

    const lw::Result<Dxt1Info> info = readDxt1Header(dds.data(), dds.size());
    ASSERT_TRUE(info) << info.error();
    EXPECT_EQ(info->width, c.width);
    EXPECT_EQ(info->height, c.height);
    EXPECT_EQ(info->levels, c.levels);
}

// The DDS sizes follow from DXT1's 8 bytes per 4x4 block, with at least one block per level.
// 512x256 takes 65536 + 16384 + 4096 + 1024 + 256 + 64 + 16 + 8 + 8 + 8 = 87400 bytes in 10
// levels, and 128 header bytes make 87528. 1024x512 puts one level of 262144 bytes on top: 349672.
INSTANTIATE_TEST_SUITE_P(Shipped, KitTemplates,
                         testing::Values(KitTemplateCase{"template0.fsh", "conversion.dds", 512, 256, 10, 87873, 87528,
                                                         87448, 87856},
                                         KitTemplateCase{"template1.fsh", "conversion2GK.dds", 1024, 512, 11, 350052,
                                                         349672, 349592, 350032}));

// Checks a GIMX collection of 0x7D 128x256 records with these names; gives the record offsets.
std::vector<std::size_t> checkminikits(const Bytes& fsh, const std::vector<std::string>& names) {
    std::vector<std::size_t> offsets;
    EXPECT_EQ(std::string(fsh.begin(), fsh.begin() + 4), "SHPI");
    EXPECT_EQ(std::string(fsh.begin() + 12, fsh.begin() + 16), "GIMX");
    EXPECT_EQ(ByteReader(fsh).le32(4), fsh.size());
    EXPECT_EQ(ByteReader(fsh).le32(8), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Directory entries are 8 bytes from offset 16: a four-character name, padded with blanks
        // if shorter, then the record's offset. The third entry is at 32, its offset field at 36.
        const std::uint8_t* entry = &fsh[16 + 8 * i];
        EXPECT_EQ(std::string(entry, entry + 4), names[i]);
        const std::size_t at = ByteReader(fsh).le32(16 + 8 * i + 4);
        RgbaImage picture;
        EXPECT_TRUE(readBgraRecord(fsh, at, picture)) << names[i];
        EXPECT_EQ(picture.width, 128);
        EXPECT_EQ(picture.height, 256);
        offsets.push_back(at);
    }
    return offsets;
}

TEST(MinikitTemplates, HoldTheirEntriesAsThirtyTwoBitRecords) {
    const Bytes minikit = datafile("gui/kits/minikit.fsh");
    // 24 bytes of header and directory, a 16-byte record header and 128 * 256 * 4 = 131072 pixel
    // bytes.
    EXPECT_GE(minikit.size(), 131112u);
    EXPECT_EQ(checkminikits(minikit, {"0000"}), std::vector<std::size_t>{24});

    const Bytes kit = datafile("gui/kits/kit.fsh");
    const auto offsets = checkminikits(kit, {"1   ", "4   ", "7   "});
    ASSERT_EQ(offsets.size(), 3u);
    // The differences are unsigned, so records stored in another order wrap to a huge value and
    // fail here too.
    EXPECT_EQ(offsets[1] - offsets[0], fsh::minikitstride);
    EXPECT_EQ(offsets[2] - offsets[1], fsh::minikitstride);
}

TEST(TeamList, HoldsTheDemoTeamsAndTheRefereeKitInRecordForm) {
    const Bytes ini = datafile("teams.ini");
    const std::string text(ini.begin(), ini.end());
    EXPECT_NE(text.find("\"Glenport Albion\",29\r\n"), std::string::npos);
    // The comma and the line end pin the whole last field, so 130 or 300 would not pass for 30.
    EXPECT_NE(text.find(",30\r\n"), std::string::npos);
    EXPECT_NE(text.find(",31\r\n"), std::string::npos);
    EXPECT_NE(text.find("\"Referee Kit\","), std::string::npos);
    EXPECT_EQ(text.find('\n'), text.find("\r\n") + 1); // every line ends CR LF
    // As long as one record of the kit table in fifa.db.
    EXPECT_EQ(datafile("adkit.dat").size(), 32u);
}

struct WindowPicture {
    const char* name;
    int width, height;
};

void PrintTo(const WindowPicture& c, std::ostream* os) {
    *os << c.name;
}

class WindowPictures : public testing::TestWithParam<WindowPicture> {};

// The window shaping cuts away pure black: it must lie outside the outline only, so each row is
// black at both ends and never between its first and last coloured pixel.
TEST_P(WindowPictures, AreBlackOutsideTheirOutlineOnly) {
    const auto& c = GetParam();
    const QImage image = QImage(QString(DATA_DIR "/") + c.name).convertToFormat(QImage::Format_RGB32);
    // A picture that could not be loaded has width 0 and stops here, before any pixel is read.
    ASSERT_EQ(image.width(), c.width);
    ASSERT_EQ(image.height(), c.height);
    // The mask drops the alpha byte, which Format_RGB32 keeps at 0xff even for black.
    EXPECT_EQ(image.pixel(0, 0) & 0xffffff, 0u);
    EXPECT_EQ(image.pixel(c.width - 1, c.height - 1) & 0xffffff, 0u);
    for (int y = 0; y < image.height(); ++y) {
        int first = -1, last = -1;
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) & 0xffffff) {
                if (first < 0) first = x;
                last = x;
            }
        // In a wholly black row first and last both stay -1; without the test of first the loop
        // would run once and read the pixel at x = -1.
        for (int x = first; first >= 0 && x <= last; ++x)
            ASSERT_NE(image.pixel(x, y) & 0xffffff, 0u) << c.name << " at " << x << "," << y;
    }
}

INSTANTIATE_TEST_SUITE_P(Shipped, WindowPictures,
                         testing::Values(WindowPicture{"main_window.png", 496, 390},
                                         WindowPicture{"minikit_window.png", 400, 303},
                                         WindowPicture{"sharing_window.png", 500, 400},
                                         WindowPicture{"busy_notice.png", 300, 80}));

} // namespace
