// The octree quantizer: cell centres, pruning order, palette order and the two pixel mappings.
#include "images/quantizer.h"

#include <gtest/gtest.h>

#include <vector>

using namespace nardex;

namespace {

using Colour = std::array<std::uint8_t, 3>;

// What one run gives back: a palette index for each pixel in input order, and the palette
// regrouped as one triple per colour.
struct Result {
    std::vector<std::uint8_t> index;
    std::vector<Colour> palette; // the first `colours` entries
};

// The pixel count must be a multiple of `width`, since the height comes from an integer division.
// `paletteentries` says how many leading palette entries to copy out, and 0 leaves the palette
// unread.
Result quantize(const std::vector<Colour>& pixels, int width, int colours, bool dither, int paletteentries) {
    std::vector<std::uint8_t> rgb;
    for (const auto& c : pixels) rgb.insert(rgb.end(), c.begin(), c.end());
    Result r;
    // Filled with 238, so an index left unwritten shows up wherever a test expects exact indices.
    r.index.assign(pixels.size(), 0xEE);
    std::uint8_t palette[768];
    const int height = int(pixels.size()) / width;
    EXPECT_TRUE(dl1quant(rgb.data(), r.index.data(), width, height, colours, dither, palette));
    // The palette is planar: 256 reds, then 256 greens, then 256 blues.
    for (int i = 0; i < paletteentries; ++i) r.palette.push_back({palette[i], palette[256 + i], palette[512 + i]});
    return r;
}

Colour grey(std::uint8_t v) {
    return {v, v, v};
}

TEST(Quantizer, FewCellsAreKeptAsTheirCentres) {
    const auto r = quantize({grey(255), grey(0), grey(255)}, 3, 255, false, 2);
    // A cell spans 8 values per channel: 255 / 8 = 31 and 31 * 8 + 4 = 252, while 0 gives 4.
    EXPECT_EQ(r.palette, (std::vector<Colour>{grey(252), grey(4)}));
    EXPECT_EQ(r.index, (std::vector<std::uint8_t>{0, 1, 0}));
}

TEST(Quantizer, ColoursOfOneCellShareAnIndex) {
    const auto r = quantize({grey(8), grey(15), grey(200)}, 3, 255, false, 2);
    EXPECT_EQ(r.index[0], r.index[1]);
    EXPECT_NE(r.index[0], r.index[2]);
}

TEST(Quantizer, OneColourIsTheAverageOfTheCellCentres) {
    const auto r = quantize({grey(0), grey(255), grey(255), {255, 0, 0}}, 2, 1, false, 1);
    // (4 + 252 + 252 + 252) / 4 = 190 for red; (4 + 252 + 252 + 4) / 4 = 128 for green and blue.
    EXPECT_EQ(r.palette[0], (Colour{190, 128, 128}));
    EXPECT_EQ(r.index, (std::vector<std::uint8_t>(4, 0)));
}

TEST(Quantizer, HigherChildNumbersComeFirstInThePalette) {
    // (0,0,0) and (8,8,8) differ only in the last key group: 0 and 7.
    const auto r = quantize({grey(0), grey(8)}, 2, 255, false, 2);
    EXPECT_EQ(r.palette, (std::vector<Colour>{grey(12), grey(4)}));
    EXPECT_EQ(r.index, (std::vector<std::uint8_t>{1, 0}));
}

TEST(Quantizer, SmallestSubtreesArePrunedFirst) {
    const Colour red{255, 0, 0}, darkred{200, 0, 0}, blue{0, 0, 255}, green{0, 255, 0};
    // Four cells must become three colours. Dark red has the fewest pixels, but moving it up by
    // itself merges nothing, so it keeps its own entry (200 / 8 = 25, 25 * 8 + 4 = 204). Green and
    // blue meeting brings the count to three, at (4 + 4 + 252 + 252) / 4 = 128.
    const auto r = quantize({red, red, red, darkred, blue, blue, green, green}, 4, 3, false, 3);
    // Dark red folds into the node it shares with red; green and blue end in the root.
    EXPECT_EQ(r.palette, (std::vector<Colour>{{252, 4, 4}, {204, 4, 4}, {4, 128, 128}}));
    EXPECT_EQ(r.index, (std::vector<std::uint8_t>{0, 0, 0, 1, 2, 2, 2, 2}));
}

TEST(Quantizer, DitheringCarriesHalfTheErrorRightAndRestartsEachRow) {
    // Palette: index 0 = 12 (cell of 8-15), index 1 = 4 (cell of 0-7).
    const std::vector<Colour> pixels = {grey(7), grey(7), grey(8), grey(7), grey(9), grey(9)};
    // Each pixel maps by its own cell here, so the two indices that differ below come from the
    // carried error.
    const auto plain = quantize(pixels, 2, 255, false, 2);
    EXPECT_EQ(plain.palette, (std::vector<Colour>{grey(12), grey(4)}));
    EXPECT_EQ(plain.index, (std::vector<std::uint8_t>{1, 1, 0, 1, 0, 0}));
    const auto dithered = quantize(pixels, 2, 255, true, 2);
    // Row 1: 7 → 4 (error 3), 7 + 1 → 12. Row 2 starts without error: 8 → 12 (error −4), 7 − 2 → 4.
    // Row 3: 9 → 12 (error −3, halved to −2, not −1), 9 − 2 → 4.
    EXPECT_EQ(dithered.index, (std::vector<std::uint8_t>{1, 0, 0, 1, 0, 1}));
}

TEST(Quantizer, ManyColoursEndAtMostN) {
    std::vector<Colour> pixels;
    // Red steps by 7, less than a cell, so each run of 128 pixels visits all 32 red cells, and
    // blue changes cell every 128: at least 1024 cells, far above 255.
    for (int i = 0; i < 64 * 64; ++i)
        pixels.push_back({std::uint8_t(i * 7), std::uint8_t(i * 13), std::uint8_t(i / 16)});
    for (bool dither : {false, true}) {
        const auto r = quantize(pixels, 64, 255, dither, 0);
        for (auto i : r.index) EXPECT_LT(i, 255);
    }
    std::uint8_t index[4], palette[768];
    const std::uint8_t rgb[12] = {};
    EXPECT_FALSE(dl1quant(rgb, index, 2, 2, 0, false, palette));
    EXPECT_FALSE(dl1quant(rgb, index, -1, 2, 255, false, palette));
}

} // namespace
