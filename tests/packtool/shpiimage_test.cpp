// Loading SHPI image records into the image buffer: palettes attached, found or remembered from
// the run, compressed pixels, and records that are short or lie about their offsets.
#include "codecs/compression.h"
#include "shpi/shpiimage.h"

#include <gtest/gtest.h>

#include <memory>

using namespace nardex;

namespace {

// Builds SHPI records byte by byte and loads them through loadshpirecord with a palette finder
// chosen by the test. The header is 16 bytes: type at 0, a 24-bit attached offset at 1, width at 4
// and height at 6, low byte first, so an attached offset of 20 is stored as 14 00 00 hex. The
// ImageContext passed along carries the last palette from one load to the next, so a test that
// needs a clean start makes a new one.
Buffer recordheader(std::uint8_t type, int width, int height, int attached = 0) {
    Buffer r(16, 0);
    r[0] = type;
    r[1] = std::uint8_t(attached), r[2] = std::uint8_t(attached >> 8), r[3] = std::uint8_t(attached >> 16);
    r[4] = std::uint8_t(width), r[5] = std::uint8_t(width >> 8);
    r[6] = std::uint8_t(height), r[7] = std::uint8_t(height >> 8);
    return r;
}

// An indexed 8-bit record of 2×2 pixels, followed by a BGRA palette record when `palette`.
Buffer indexedrecord(const Buffer& pixels, const Buffer& bgra = {}, std::uint8_t attachedtype = 0x2A) {
    // The attached offset counts from the start of the record: 16 header bytes and 4 pixels put
    // the palette at 20. Without a palette it stays 0, which means nothing is attached.
    Buffer r = recordheader(0x7B, 2, 2, bgra.empty() ? 0 : 16 + int(pixels.size()));
    r.insert(r.end(), pixels.begin(), pixels.end());
    if (!bgra.empty()) {
        // In a palette record the width field holds the number of entries, here 4 bytes each.
        Buffer pal = recordheader(attachedtype, int(bgra.size() / 4), 1);
        pal.insert(pal.end(), bgra.begin(), bgra.end());
        r.insert(r.end(), pal.begin(), pal.end());
    }
    return r;
}

// A result of 0 tells the loader that no palette was found.
const PaletteFinder nopalette = [](Palette&) { return 0; };

TEST(ShpiImage, TruecolourRecordHasRgbAndAlphaButNoIndex) {
    ImageContext context;
    Buffer r = recordheader(0x7D, 2, 1);
    r.insert(r.end(), {1, 2, 3, 4, 5, 6, 7, 8});
    imagebuf image;
    ASSERT_TRUE(loadshpirecord(context, r.data(), r.size(), image, nopalette));
    EXPECT_EQ(image.width, 2);
    EXPECT_EQ(image.height, 1);
    EXPECT_EQ(image.rgb, (Buffer{3, 2, 1, 7, 6, 5}));
    EXPECT_EQ(image.alpha, (Buffer{4, 8}));
    EXPECT_TRUE(image.index.empty());
}

TEST(ShpiImage, AttachedPaletteIsUsedAndRememberedForTheRun) {
    ImageContext context;
    imagebuf first, second, fresh;
    const Buffer withpalette = indexedrecord({0, 1, 1, 0}, {10, 20, 30, 255, 40, 50, 60, 255});
    ASSERT_TRUE(loadshpirecord(context, withpalette.data(), withpalette.size(), first, nopalette));
    EXPECT_EQ(first.index, (Buffer{0, 1, 1, 0}));
    EXPECT_EQ(first.rgb, (Buffer{30, 20, 10, 60, 50, 40, 60, 50, 40, 30, 20, 10}));
    EXPECT_TRUE(first.alpha.empty());

    // Index 2 lies past the two entries of the remembered palette, so it shows what fills the
    // slots they leave: grey 2, 2, 2.
    const Buffer without = indexedrecord({1, 1, 0, 2});
    ASSERT_TRUE(loadshpirecord(context, without.data(), without.size(), second, nopalette));
    EXPECT_EQ(second.rgb, (Buffer{60, 50, 40, 60, 50, 40, 30, 20, 10, 2, 2, 2}))
        << "the run's first palette, over the grey ramp";

    ImageContext newrun;
    ASSERT_TRUE(loadshpirecord(newrun, without.data(), without.size(), fresh, nopalette));
    EXPECT_EQ(fresh.rgb, (Buffer{1, 1, 1, 1, 1, 1, 0, 0, 0, 2, 2, 2})) << "grey ramp";
    // Falling back to the ramp leaves lastpalette unset, so it does not pass for a palette of the
    // run.
    EXPECT_FALSE(newrun.lastpalette);
}

TEST(ShpiImage, PaletteFoundInTheDirectoryWhenTheAttachedRecordIsAnImage) {
    // 0x7C is also a layout readpalette accepts, yet as an attached record it counts as an image
    // here. Had the attached bytes been taken as a palette, the colours would be 7 and not the
    // finder's 99.
    for (std::uint8_t attachedtype : {0x7C, 0x7B, 0x7D, 0xFB, 0x41}) {
        ImageContext context;
        int asked = 0;
        const PaletteFinder finder = [&](Palette& p) {
            ++asked;
            // Red of slot 3, the slot all four pixels use. The result 4 is the number of bytes
            // filled, one RGBA slot.
            p[4 * 3] = 99;
            return 4;
        };
        const Buffer r = indexedrecord({3, 3, 3, 3}, Buffer(16, 7), attachedtype);
        imagebuf image;
        ASSERT_TRUE(loadshpirecord(context, r.data(), r.size(), image, finder));
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(image.rgb[0], 99);
        ASSERT_TRUE(context.lastpalette);
    }
}

TEST(ShpiImage, AlphaPlaneOnlyWhenAUsedEntryIsTranslucent) {
    // All slots are opaque white except 255, which is fully transparent. With 4 as the last pixel
    // no used slot is translucent and the plane stays empty; with 255 it becomes 255, 255, 255, 0.
    Buffer bgra(256 * 4, 255);
    bgra[255 * 4 + 3] = 0;
    for (bool uses255 : {false, true}) {
        ImageContext context;
        const Buffer r = indexedrecord({1, 2, 3, std::uint8_t(uses255 ? 255 : 4)}, bgra);
        imagebuf image;
        ASSERT_TRUE(loadshpirecord(context, r.data(), r.size(), image, nopalette));
        EXPECT_EQ(image.alpha, uses255 ? (Buffer{255, 255, 255, 0}) : Buffer{});
    }
}

TEST(ShpiImage, CompressedPixelData) {
    const Buffer pixels = {1, 2, 3, 4, 5, 6, 7, 8};
    const Buffer packed = compressdata(pixels.data(), pixels.size());
    // Bit 0x80 marks the pixel data as compressed; the 16 header bytes stay as they are.
    Buffer r = recordheader(0x7D | 0x80, 2, 1);
    r.insert(r.end(), packed.begin(), packed.end());
    ImageContext context;
    imagebuf image;
    ASSERT_TRUE(loadshpirecord(context, r.data(), r.size(), image, nopalette));
    EXPECT_EQ(image.rgb, (Buffer{3, 2, 1, 7, 6, 5}));

    r.resize(16 + 6); // a compression header whose stream is cut short
    EXPECT_FALSE(loadshpirecord(context, r.data(), r.size(), image, nopalette));
    // The same image object held the pixels of the good load, so a failed load has to clear them.
    EXPECT_TRUE(image.rgb.empty());
}

TEST(ShpiImage, ShortAndLyingRecords) {
    struct Case {
        const char* what;
        Buffer record;
        bool loaded;
    };
    Buffer farattached = indexedrecord({1, 2, 3, 4});
    farattached[1] = 0xFF, farattached[2] = 0x7F; // attached offset far beyond the record
    Buffer negative = indexedrecord({1, 2, 3, 4});
    // FFFFF0 hex is -16 as a signed 24-bit number, a place before the record.
    negative[1] = 0xF0, negative[2] = 0xFF, negative[3] = 0xFF;
    Buffer cutpalette = indexedrecord({1, 2, 3, 4}, Buffer(8, 1));
    // The palette record starts at 20, so cutting at 30 leaves 10 of its 16 header bytes while the
    // 4 pixels stay whole.
    cutpalette.resize(30);
    const Case cases[] = {
        {"header cut short", Buffer(15, 0x7D), false},       {"no pixel type", recordheader(0x60, 4, 4), false},
        {"header only", recordheader(0x7D, 300, 200), true}, {"attached offset beyond the record", farattached, true},
        {"negative attached offset", negative, true},        {"attached palette header cut short", cutpalette, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ImageContext context;
        imagebuf image;
        // Copy into a buffer of exactly the record's size so the sanitizer sees any over-read.
        std::unique_ptr<std::uint8_t[]> exact(new std::uint8_t[c.record.size()]);
        std::copy(c.record.begin(), c.record.end(), exact.get());
        EXPECT_EQ(loadshpirecord(context, exact.get(), c.record.size(), image, nopalette), c.loaded);
        if (c.loaded) {
            // The plane has its full size even where pixel bytes are lacking: the bare 300×200
            // header gives 180000 bytes.
            EXPECT_EQ(image.rgb.size(), std::size_t(image.width) * std::size_t(image.height) * 3);
        }
    }
}

} // namespace
