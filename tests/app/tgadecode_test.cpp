// TGA decoding on hand-made files: layouts the bitmap module gets, run-length packets, colour
// maps, truncated and refused files; then LoadTGA's bitmaps and properties.
#include "frame/loadtga.h"
#include "gameformats/tgadecode.h"

#include "apptesthelpers.h"

#include <QTemporaryDir>

#include <tuple>

#include <gtest/gtest.h>

using namespace lw;
using Bytes = std::vector<std::uint8_t>;

namespace {

// The cases below fill this by position, so the order of the fields matters: type, depth, width,
// height, descriptor, id, cmapLength, cmapDepth, cmap, pixels. Swapping two numeric fields could
// still compile and quietly change what each case tests.
struct Spec {
    std::uint8_t type = 2;
    std::uint8_t depth = 24;
    int width = 2;
    int height = 2;
    std::uint8_t descriptor = 0;
    Bytes id;
    // Counts entries, not bytes, and is written to the header without regard to the size of cmap.
    // That lets a case declare 3 entries and supply bytes for only 2.
    int cmapLength = 0;
    std::uint8_t cmapDepth = 0;
    Bytes cmap;
    Bytes pixels;
};

// Writes the 18-byte header, then the image ID, colour map and pixels in the order TGA expects.
// Nothing is checked against the declared sizes, which is how the truncated and refused files are
// made.
Bytes tgaFile(const Spec& s) {
    Bytes f(18, 0);
    f[0] = std::uint8_t(s.id.size());
    f[1] = s.cmapLength ? 1 : 0;
    f[2] = s.type;
    // 16-bit header values are stored low byte first. Negative ones keep their two's complement
    // bits, so -5 is stored as FB FF.
    f[5] = std::uint8_t(s.cmapLength & 0xFF);
    f[6] = std::uint8_t((s.cmapLength >> 8) & 0xFF);
    f[7] = s.cmapDepth;
    f[12] = std::uint8_t(s.width & 0xFF);
    f[13] = std::uint8_t((s.width >> 8) & 0xFF);
    f[14] = std::uint8_t(s.height & 0xFF);
    f[15] = std::uint8_t((s.height >> 8) & 0xFF);
    f[16] = s.depth;
    f[17] = s.descriptor;
    f.insert(f.end(), s.id.begin(), s.id.end());
    f.insert(f.end(), s.cmap.begin(), s.cmap.end());
    f.insert(f.end(), s.pixels.begin(), s.pixels.end());
    return f;
}

Bytes repeat(const Bytes& unit, int times) {
    Bytes out;
    for (int i = 0; i < times; ++i) out.insert(out.end(), unit.begin(), unit.end());
    return out;
}

Bytes join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// A 24-bit colour map of 16 entries: entry k is (red k*16, green 1, blue 2), stored blue first.
Bytes cmap24x16() {
    Bytes map;
    for (int k = 0; k < 16; ++k) map.insert(map.end(), {2, 1, std::uint8_t(k * 16)});
    return map;
}

} // namespace

// The whole pixel buffer is compared, row padding included. Rows are expected in file order even
// when the picture is bottom-up; topDown only reports which way they run.
TEST(TgaDecode, PixelsAreLaidOutForTheBitmap) {
    struct Case {
        const char* what;
        Spec spec;
        // 24-bit and 32-bit files both come out as 32 bits per pixel with a zero fourth byte;
        // 8-bit and 16-bit files keep their depth, and their rows are padded to a multiple of 4
        // bytes.
        int bitmapDepth;
        bool topDown;
        Bytes pixels;
    };
    // In the run-length cases a header with its high bit set repeats one pixel, and one without it
    // copies pixels as they are; the low 7 bits plus 1 give the count. 0x82 therefore repeats 3
    // pixels and 0x03 copies 4. 0xFF asks for 128 pixels, but a 10x10 picture takes only 100.
    const std::vector<Case> cases = {
        {"24-bit bottom-up 2x2: blue, green, red, 0",
         {2, 24, 2, 2, 0, {}, 0, 0, {}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
         32,
         false,
         {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 10, 11, 12, 0}},
        {"descriptor 0x20: top row first",
         {2, 24, 2, 2, 0x20, {}, 0, 0, {}, repeat({9}, 12)},
         32,
         true,
         {9, 9, 9, 0, 9, 9, 9, 0, 9, 9, 9, 0, 9, 9, 9, 0}},
        {"32-bit: the attribute byte becomes 0",
         {2, 32, 1, 1, 0, {}, 0, 0, {}, {10, 20, 30, 40}},
         32,
         false,
         {10, 20, 30, 0}},
        {"8-bit width 3: rows padded to 4",
         {1, 8, 3, 2, 0, {}, 16, 24, cmap24x16(), {1, 2, 3, 4, 5, 6}},
         8,
         false,
         {1, 2, 3, 0, 4, 5, 6, 0}},
        {"16-bit width 3: rows of 6 padded to 8",
         {2, 16, 3, 1, 0, {}, 0, 0, {}, {1, 0x80, 2, 0x80, 3, 0x80}},
         16,
         false,
         {1, 0x80, 2, 0x80, 3, 0x80, 0, 0}},
        {"5-byte image ID skipped",
         {2, 24, 1, 1, 0, {0xEE, 0xEE, 0xEE, 0xEE, 0xEE}, 0, 0, {}, {1, 2, 3}},
         32,
         false,
         {1, 2, 3, 0}},
        {"colour map skipped by its length in a true-colour file",
         {2, 24, 1, 1, 0, {}, 2, 15, {0xAA, 0xAA, 0xAA, 0xAA}, {1, 2, 3}},
         32,
         false,
         {1, 2, 3, 0}},
        {"RLE run crosses the row end",
         {10, 24, 2, 2, 0, {}, 0, 0, {}, {0x82, 1, 2, 3, 0x00, 7, 8, 9}},
         32,
         false,
         {1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 7, 8, 9, 0}},
        {"RLE raw packet crosses the row end",
         {9, 8, 3, 2, 0, {}, 0, 0, {}, {0x03, 1, 2, 3, 4, 0x81, 9}},
         8,
         false,
         {1, 2, 3, 0, 4, 9, 9, 0}},
        {"RLE 0xFF repeats 128 pixels, cut at the end",
         {10, 24, 10, 10, 0, {}, 0, 0, {}, {0xFF, 5, 6, 7}},
         32,
         false,
         join({repeat({5, 6, 7, 0}, 100)})},
        {"truncated raw data: the rest stays black",
         {2, 24, 2, 1, 0, {}, 0, 0, {}, {1, 2, 3, 4}},
         32,
         false,
         {1, 2, 3, 0, 4, 0, 0, 0}},
        {"truncated RLE: decoding stops",
         {10, 24, 3, 1, 0, {}, 0, 0, {}, {0x01, 1, 2, 3, 4}},
         32,
         false,
         {1, 2, 3, 0, 4, 0, 0, 0, 0, 0, 0, 0}},
        {"type 11 grey is run-length decoded",
         {11, 8, 4, 1, 0, {}, 0, 0, {}, {0x83, 200}},
         8,
         false,
         {200, 200, 200, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const lw::Result<tga::TgaImage> decoded = tga::decode(tgaFile(c.spec));
        // Stops before the result is dereferenced when decoding failed. It leaves the whole test,
        // so the cases after a failing one do not run.
        ASSERT_TRUE(decoded) << decoded.error();
        EXPECT_EQ(decoded->bitmapDepth, c.bitmapDepth);
        EXPECT_EQ(decoded->topDown, c.topDown);
        EXPECT_EQ(decoded->pixels, c.pixels);
    }
}

TEST(TgaDecode, RawPacketOfHeaderZeroCopiesOnePixel) {
    const Bytes data = {0x00, 1, 2, 3, 0x00, 4, 5, 6};
    // DecodeRle returns packed pixels without the fourth byte or row padding that decode adds. In
    // the second call the missing byte of the 16-bit pixel counts as 0, and the run still repeats
    // it twice.
    EXPECT_EQ(tga::DecodeRle(data, 24, 1, 2), (Bytes{1, 2, 3, 4, 5, 6}));
    // A run whose pixel is cut short by the end of the data keeps what there is.
    EXPECT_EQ(tga::DecodeRle(Bytes{0x81, 1}, 16, 1, 2), (Bytes{1, 0, 1, 0}));
}

TEST(TgaDecode, Palettes) {
    // 24-bit map of 16 entries: 16 to 255 stay black.
    auto decoded = tga::decode(tgaFile({1, 8, 1, 1, 0, {}, 16, 24, cmap24x16(), {0}}));
    ASSERT_TRUE(decoded);
    // The palette holds three bytes per entry, red first, so entry k starts at k * 3. The map in
    // the file is blue first, and entry 15 (2, 1, 240) must come out as 240, 1, 2.
    const auto& p = decoded->palette;
    EXPECT_EQ((Bytes{p[15 * 3], p[15 * 3 + 1], p[15 * 3 + 2]}), (Bytes{240, 1, 2}));
    EXPECT_EQ((Bytes{p[16 * 3], p[16 * 3 + 1], p[16 * 3 + 2]}), (Bytes{0, 0, 0}));

    // 16-bit map, bit 15 ignored, 5 bits widened to full brightness; a map cut short by the end
    // of the file fills only the entries it holds.
    decoded = tga::decode(tgaFile({1, 8, 1, 1, 0, {}, 3, 16, {0xFF, 0xFF, 0x00, 0x7C}, {}}));
    ASSERT_TRUE(decoded);
    const auto& q = decoded->palette;
    // The map declares 3 entries but has bytes for 2. 0xFFFF gives white, and 0x7C00 has only its
    // five red bits set, so 31 widens to 255. The third entry stays black, and the absent pixel
    // data does not make decoding fail.
    EXPECT_EQ((Bytes{q[0], q[1], q[2], q[3], q[4], q[5], q[6], q[7], q[8]}),
              (Bytes{255, 255, 255, 255, 0, 0, 0, 0, 0}));

    // 32-bit map: alpha ignored.
    decoded = tga::decode(tgaFile({1, 8, 1, 1, 0, {}, 1, 32, {3, 2, 1, 9}, {0}}));
    ASSERT_TRUE(decoded);
    EXPECT_EQ((Bytes{decoded->palette[0], decoded->palette[1], decoded->palette[2]}), (Bytes{1, 2, 3}));

    // Grey types ignore any map.
    decoded = tga::decode(tgaFile({3, 8, 1, 1, 0, {}, 1, 24, {9, 9, 9}, {77}}));
    ASSERT_TRUE(decoded);
    // Entry i of a grey palette is i in each channel, so index 77 gives 77 and not the 9 from the
    // map.
    EXPECT_EQ((Bytes{decoded->palette[77 * 3], decoded->palette[77 * 3 + 2]}), (Bytes{77, 77}));
}

TEST(TgaDecode, RefusedFiles) {
    struct Case {
        const char* what;
        Bytes file;
    };
    // Each file breaks one rule. 17 bytes is one short of the header, and 30000 x 30000 would need
    // 3.6 billion bytes at 32 bits per pixel although both sides fit their header fields.
    const std::vector<Case> cases = {
        {"short header", Bytes(17, 0)},
        {"width 0", tgaFile({2, 24, 0, 2, 0, {}, 0, 0, {}, {}})},
        {"negative height", tgaFile({2, 24, 2, -2, 0, {}, 0, 0, {}, {}})},
        {"15-bit pixels", tgaFile({2, 15, 1, 1, 0, {}, 0, 0, {}, {1, 2}})},
        {"absurd size", tgaFile({2, 24, 30000, 30000, 0, {}, 0, 0, {}, {}})},
        {"negative colour map length", tgaFile({1, 8, 1, 1, 0, {}, -5, 24, {}, {0}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const lw::Result<tga::TgaImage> decoded = tga::decode(c.file);
        EXPECT_FALSE(decoded);
        EXPECT_FALSE(decoded.error().empty());
    }
}

TEST(LoadTga, BitmapsAndProperties) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("test.tga"));
    // An ASSERT needs a function returning void, which this lambda is; a failed one leaves only
    // the lambda, not the test.
    const auto save = [&](const Bytes& bytes) {
        ASSERT_TRUE(
            lwtest::writeAll(path, QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()))));
    };

    // One reader serves every load below, so its scale mode carries over from one step to the next
    // and the order of the steps matters.
    LoadTGA reader;
    EXPECT_EQ(reader.ScaleMode(), 1);
    EXPECT_TRUE(reader.Autoscale());
    EXPECT_EQ(reader.TGAWidth(), 0);

    // Bottom-up 24-bit: the file's first row is the bitmap's bottom row.
    save(tgaFile({2, 24, 1, 2, 0, {}, 0, 0, {}, {0, 0, 255, 255, 0, 0}}));
    ASSERT_TRUE(reader.Load(path)) << reader.error().toStdString();
    // Pixels are stored blue first, so 0, 0, 255 is red. It is the first row in the file and lands
    // at y = 1, the bottom.
    EXPECT_EQ(reader.bitmap().pixel(0, 1), qRgb(255, 0, 0));
    EXPECT_EQ(reader.bitmap().pixel(0, 0), qRgb(0, 0, 255));
    EXPECT_EQ(reader.TGAWidth(), 15); // twips at 96 dpi
    // Mode 0 reports sizes in pixels.
    reader.setScaleMode(0);
    EXPECT_EQ(reader.TGAHeight(), 2);
    // 7 is not kept and the mode falls back to 1, whereas -2 is kept but makes the width read 0.
    reader.setScaleMode(7);
    EXPECT_EQ(reader.ScaleMode(), 1);
    reader.setScaleMode(-2);
    EXPECT_EQ(reader.ScaleMode(), -2);
    EXPECT_EQ(reader.TGAWidth(), 0);
    reader.setScaleMode(0);
    EXPECT_FALSE(reader.Compressed());

    // Run-length pictures: types 9 and 10 count as compressed, the grey type 11 does not.
    for (const auto& [type, depth, compressed] : {std::tuple{10, 24, true}, {9, 8, true}, {11, 8, false}}) {
        // The packet 0x80 is a run of one pixel. Its three data bytes fill a 24-bit pixel; the
        // 8-bit types need just the first.
        save(tgaFile({std::uint8_t(type), std::uint8_t(depth), 1, 1, 0, {}, 0, 0, {}, {0x80, 7, 7, 7}}));
        ASSERT_TRUE(reader.Load(path)) << type;
        EXPECT_EQ(reader.Compressed(), compressed) << type;
        EXPECT_TRUE(reader.IsTGA()) << type;
    }

    // 16-bit with bit 15 set: 5-5-5 colours.
    save(tgaFile({2, 16, 1, 1, 0x20, {}, 0, 0, {}, {0x1F, 0xFC}}));
    ASSERT_TRUE(reader.Load(path));
    // The two bytes form 0xFC1F: red 31, green 0, blue 31, each widened to 0 or 255.
    EXPECT_EQ(reader.bitmap().pixel(0, 0), qRgb(255, 0, 255));

    // 8-bit mapped, width 3 (padded rows), top-down.
    save(tgaFile({1, 8, 3, 1, 0x20, {}, 16, 24, cmap24x16(), {1, 15, 0}}));
    ASSERT_TRUE(reader.Load(path));
    // The middle pixel is index 15, whose red is 15 * 16 = 240.
    EXPECT_EQ(reader.bitmap().pixel(1, 0), qRgb(240, 1, 2));

    // An unsupported depth leaves no bitmap behind, not the previous one; the twips sizes
    // follow the header, the pixel sizes stay.
    save(tgaFile({2, 15, 4, 4, 0, {}, 0, 0, {}, Bytes(32, 0)}));
    EXPECT_FALSE(reader.Load(path));
    EXPECT_TRUE(reader.bitmap().isNull());
    EXPECT_FALSE(reader.error().isEmpty());
    // Still 3, the pixel width of the picture loaded before, although the refused file's header
    // says 4. In twips the header's width counts: 4 * 15 = 60.
    EXPECT_EQ(reader.TGAWidth(), 3);
    reader.setScaleMode(1);
    EXPECT_EQ(reader.TGAWidth(), 60);
    EXPECT_FALSE(reader.IsTGA()); // type 2 with 15 bits
    EXPECT_EQ(reader.Bpp(), 15);

    // A file that cannot be opened must also leave a null bitmap.
    EXPECT_FALSE(reader.Load(dir.filePath(QStringLiteral("missing.tga"))));
    EXPECT_TRUE(reader.bitmap().isNull());
}
