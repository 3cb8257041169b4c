// patcher and patcher2 as the kit workshop runs them: exact DDS lengths and header fields, colours
// that survive compression exactly, the graft through a kit texture and back, and clear failures.
#include "gameformats/dds.h"
#include "gameformats/dxt1.h"
#include "gameformats/fshlayout.h"
#include "gameformats/tga.h"
#include "imagefixtures.h"
#include "kitart/kitart.h"
#include "testhost.h"
#include "toolstest.h"

#include <QImage>

#include <gtest/gtest.h>

using namespace kittools;

namespace {

// A colour that 5:6:5 holds exactly.
QRgb exact565(int r5, int g6, int b5) {
    return qRgb(r5 << 3 | r5 >> 2, g6 << 2 | g6 >> 4, b5 << 3 | b5 >> 2);
}

// Flat 4x4 blocks of 565-exact colours: DXT1 stores every one of them without loss.
QImage blockpicture(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int b = (y / 4) * (width / 4) + x / 4;
            image.setPixel(x, y, exact565(b * 7 % 32, b * 13 % 64, b * 3 % 32));
        }
    return image;
}

// The pixel at (x, y), y counted from the top, of an uncompressed 24-bit TGA, read the way its
// descriptor byte says the rows and columns are stored (bit 5: top row first; bit 4: right to left).
QRgb tgapixel(const Bytes& tga, int x, int y) {
    const int width = int(ByteReader(tga).le16(12)), height = int(ByteReader(tga).le16(14));
    const int row = (tga[17] & 0x20) ? y : height - 1 - y;
    const int column = (tga[17] & 0x10) ? width - 1 - x : x;
    const std::uint8_t* p = &tga[tgaheadersize + tga[0] + (std::size_t(row) * width + column) * 3];
    return qRgb(p[2], p[1], p[0]);
}

struct SizeCase {
    int width, height, levels;
    std::size_t length;
};

void PrintTo(const SizeCase& c, std::ostream* os) {
    *os << c.width << "x" << c.height;
}

class PatcherSizes : public testing::TestWithParam<SizeCase> {};

TEST_P(PatcherSizes, WritesTheDdsOfExactLengthAndHeader) {
    const auto& c = GetParam();
    nardex::test::ScratchDir dir;
    ASSERT_TRUE(blockpicture(c.width, c.height).save(QString::fromStdString(dir.file("camiseta.bmp")), "BMP"));
    const RunResult run = runprogram(PATCHER_EXE, {"-file", "camiseta.bmp", "-dxt1"}, dir.path().string());
    ASSERT_EQ(run.status, 0) << run.output;
    const Bytes dds = readfile(dir.file("camiseta.dds"));
    ASSERT_EQ(dds.size(), c.length);
    EXPECT_EQ(std::string(dds.begin(), dds.begin() + 4), "DDS ");
    EXPECT_EQ(ByteReader(dds).le32(4), 124u);
    EXPECT_EQ(ByteReader(dds).le32(8), 0xA1007u); // caps, height, width, pixel format, mip count, linear size
    EXPECT_EQ(ByteReader(dds).le32(12), unsigned(c.height));
    EXPECT_EQ(ByteReader(dds).le32(16), unsigned(c.width));
    EXPECT_EQ(ByteReader(dds).le32(20), dxt1LevelSize(c.width, c.height));
    EXPECT_EQ(ByteReader(dds).le32(28), unsigned(c.levels));
    EXPECT_EQ(ByteReader(dds).le32(76), 32u);
    EXPECT_EQ(ByteReader(dds).le32(80), 4u);
    EXPECT_EQ(std::string(dds.begin() + 84, dds.begin() + 88), "DXT1");
    EXPECT_EQ(ByteReader(dds).le32(108), 0x401008u); // complex, texture, mipmap
    // The top level decodes back to the bitmap exactly.
    const RgbaImage top = decodeDxt1(&dds[128], dds.size() - 128, c.width, c.height);
    EXPECT_EQ(fromRgba(top).convertToFormat(QImage::Format_RGB32), blockpicture(c.width, c.height));
}

INSTANTIATE_TEST_SUITE_P(KitSizes, PatcherSizes,
                         testing::Values(SizeCase{512, 256, 10, 87528}, SizeCase{1024, 512, 11, 349672},
                                         SizeCase{6, 3, 3, 128 + 16 + 8 + 8}));

TEST(Patcher, AFlatColourStaysExactOnEveryLevel) {
    nardex::test::ScratchDir dir;
    QImage flat(64, 32, QImage::Format_RGB32);
    flat.fill(exact565(20, 40, 9));
    ASSERT_TRUE(flat.save(QString::fromStdString(dir.file("flat.bmp")), "BMP"));
    ASSERT_EQ(runprogram(PATCHER_EXE, {"-file", "flat.bmp", "-dxt1"}, dir.path().string()).status, 0);
    const Bytes dds = readfile(dir.file("flat.dds"));
    std::size_t at = 128;
    for (int w = 64, h = 32;; w = std::max(1, w / 2), h = std::max(1, h / 2)) {
        const RgbaImage level = decodeDxt1(&dds[at], dds.size() - at, w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) ASSERT_EQ(fromRgba(level).pixel(x, y), flat.pixel(0, 0)) << w << "x" << h;
        at += dxt1LevelSize(w, h);
        if (w == 1 && h == 1) break;
    }
    EXPECT_EQ(at, dds.size());
}

// Bitmaps that paint programs write in other forms than Qt's own 24-bit one: each holds the same
// two-colour picture, Qt reads each to it, and patcher makes of each the DDS it makes of Qt's file.
TEST(Patcher, ReadsEveryBitmapFormToTheSameTexture) {
    constexpr int width = 64, height = 32;
    // Colours with nothing below their 5:6:5 bits, which a 16-bit bitmap holds as they are.
    const QRgb colours[2] = {qRgb(160, 160, 72), qRgb(24, 240, 224)};
    QImage picture(width, height, QImage::Format_RGB32);
    nardex::test::Bytes rgb, indices;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int i = (x * x + 3 * y) % 7 < 3 ? 0 : 1;
            picture.setPixel(x, y, colours[i]);
            indices.push_back(std::uint8_t(i));
            rgb.insert(rgb.end(), {std::uint8_t(qRed(colours[i])), std::uint8_t(qGreen(colours[i])),
                                   std::uint8_t(qBlue(colours[i]))});
        }
    nardex::test::Bytes palette;
    for (const QRgb c : colours)
        palette.insert(palette.end(), {std::uint8_t(qRed(c)), std::uint8_t(qGreen(c)), std::uint8_t(qBlue(c))});
    nardex::test::ScratchDir dir;
    ASSERT_TRUE(picture.save(QString::fromStdString(dir.file("qt.bmp")), "BMP"));
    ASSERT_EQ(runprogram(PATCHER_EXE, {"-file", "qt.bmp", "-dxt1"}, dir.path().string()).status, 0);
    const Bytes expected = readfile(dir.file("qt.dds"));

    using nardex::test::BmpSpec;
    const auto truecolour = [&](int bits) { return BmpSpec{40, bits, width, height, 0, 0, false, rgb, {}}; };
    const auto indexed = [&](int bits) { return BmpSpec{40, bits, width, height, 0, 0, false, indices, palette}; };
    const auto with = [](BmpSpec s, auto change) {
        change(s);
        return s;
    };
    const struct {
        const char* name;
        BmpSpec spec;
    } forms[] = {
        {"top24", with(truecolour(24), [](BmpSpec& s) { s.topdown = true; })},
        {"argb32", with(truecolour(32), [](BmpSpec& s) { s.spare = 0x40000000; })},
        {"fields32", with(truecolour(32),
                          [](BmpSpec& s) {
                              s.infosize = 124, s.masks = {0xFF, 0xFF00, 0xFF0000};
                          })},
        {"rgb565", with(truecolour(16),
                        [](BmpSpec& s) {
                            s.masks = {0xF800, 0x7E0, 0x1F};
                        })},
        {"pal8", indexed(8)},
        {"pal4", with(indexed(4), [](BmpSpec& s) { s.colours = 2; })},
        {"pal1", with(indexed(1), [](BmpSpec& s) { s.topdown = true; })},
        {"os2pal1", with(indexed(1), [](BmpSpec& s) { s.infosize = 12; })},
    };
    for (const auto& form : forms) {
        SCOPED_TRACE(form.name);
        const std::string name = std::string(form.name) + ".bmp";
        const std::string file = nardex::test::bmpfile(form.spec);
        writefile(dir.file(name), Bytes(file.begin(), file.end()));
        EXPECT_EQ(QImage(QString::fromStdString(dir.file(name))).convertToFormat(QImage::Format_RGB32), picture);
        const RunResult run = runprogram(PATCHER_EXE, {"-file", name, "-dxt1"}, dir.path().string());
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(readfile(dir.file(std::string(form.name) + ".dds")), expected);
    }
}

// bitmap -> patcher -> kit texture (DDS bytes from 128 land at FSH 48) -> export graft into the
// DDS template's header with one extra byte -> patcher2 -> test.tga: the colours come back exactly.
TEST(Patcher2, RoundTripThroughTheKitTextureKeeps565Colours) {
    nardex::test::ScratchDir dir;
    const QImage kit = blockpicture(512, 256);
    ASSERT_TRUE(kit.save(QString::fromStdString(dir.file("camiseta.bmp")), "BMP"));
    ASSERT_EQ(runprogram(PATCHER_EXE, {"-file", "camiseta.bmp", "-dxt1"}, dir.path().string()).status, 0);
    const Bytes dds = readfile(dir.file("camiseta.dds"));

    Bytes fsh = readfile(std::string(DATA_DIR) + "/template0.fsh");
    for (std::size_t i = 128; i < dds.size(); ++i) fsh[i - 80] = dds[i];
    Bytes exported = readfile(std::string(DATA_DIR) + "/conversion.dds");
    exported.resize(87529, 0);
    for (std::size_t i = 128; i < exported.size(); ++i) exported[i] = fsh[i - 80];
    writefile(dir.file("conversiona.dds"), exported);

    const RunResult run = runprogram(PATCHER2_EXE, {"conversiona.dds"}, dir.path().string());
    ASSERT_EQ(run.status, 0) << run.output;
    const Bytes tga = readfile(dir.file("test.tga"));
    ASSERT_EQ(tga.size(), tgaheadersize + 512 * 256 * 3);
    EXPECT_EQ(tga[2], 2);
    EXPECT_EQ(tga[16], 24);
    EXPECT_EQ(ByteReader(tga).le16(12), 512u);
    EXPECT_EQ(ByteReader(tga).le16(14), 256u);
    // Upright as its descriptor reads it: the bitmap's top row is the picture's top row.
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 512; ++x) ASSERT_EQ(tgapixel(tga, x, y), kit.pixel(x, y)) << x << "," << y;
}

// The launcher's command text "patcher.exe  -file camiseta.bmp -dxt1" has two blanks, so the tools
// get an empty word; each takes its words as nardex1 does.
TEST(StandIns, TakeTheEmptyWordsALauncherGives) {
    nardex::test::ScratchDir dir;
    ASSERT_TRUE(blockpicture(64, 32).save(QString::fromStdString(dir.file("camiseta.bmp")), "BMP"));
    const std::string folder = dir.path().string();
    const RunResult made = runprogram(PATCHER_EXE, {"", "-file", "camiseta.bmp", "-dxt1"}, folder);
    ASSERT_EQ(made.status, 0) << made.output;
    EXPECT_TRUE(exists(dir.file("camiseta.dds")));
    const RunResult back = runprogram(PATCHER2_EXE, {"camiseta.dds", ""}, folder);
    ASSERT_EQ(back.status, 0) << back.output;
    EXPECT_EQ(readfile(dir.file("test.tga")).size(), tgaheadersize + 64 * 32 * 3);
}

// Both converters refuse an input they cannot take with one line that names it, a failure
// status, and no output file.
TEST(StandIns, RefuseWhatTheyCannotConvertWithOneLineAndNoFile) {
    nardex::test::ScratchDir dir;
    writefile(dir.file("broken.bmp"), Bytes{'B', 'M', 1, 2, 3});
    const std::string rle = nardex::test::bmpfile({40, 8, 4, 2, 0, 1, false, Bytes(8, 0), Bytes(3, 0)});
    writefile(dir.file("rle.bmp"), Bytes(rle.begin(), rle.end()));
    Bytes dxt5 = makeDxt1Header(8, 8);
    dxt5.resize(128 + 32, 0);
    ByteWriter(dxt5, 84).bytes("DXT5");
    writefile(dir.file("dxt5.dds"), dxt5);
    Bytes cut = makeDxt1Header(8, 8);
    cut.resize(128 + 31, 0);
    writefile(dir.file("cut.dds"), cut);
    struct Case {
        const char* program;
        std::vector<std::string> args;
        const char* input;
        const char* output; // the file a success would write
        const char* reason; // what the line says beside the input's name
    };
    const Case cases[] = {
        {PATCHER_EXE, {"-file", "missing.bmp", "-dxt1"}, "missing.bmp", "missing.dds", "No such file"},
        {PATCHER_EXE, {"-file", "broken.bmp", "-dxt1"}, "broken.bmp", "broken.dds", "cut short"},
        {PATCHER_EXE, {"-file", "rle.bmp", "-dxt1"}, "rle.bmp", "rle.dds", "run-length compressed"},
        {PATCHER2_EXE, {"missing.dds"}, "missing.dds", "test.tga", ""},
        {PATCHER2_EXE, {"dxt5.dds"}, "dxt5.dds", "test.tga", "not a DXT1"},
        {PATCHER2_EXE, {"cut.dds"}, "cut.dds", "test.tga", "cut short"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        const RunResult run = runprogram(c.program, c.args, dir.path().string());
        EXPECT_NE(run.status, 0);
        EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
        EXPECT_NE(run.output.find(c.input), std::string::npos) << run.output;
        EXPECT_NE(run.output.find(c.reason), std::string::npos) << run.output;
        EXPECT_FALSE(exists(dir.file(c.output)));
    }
}

} // namespace
