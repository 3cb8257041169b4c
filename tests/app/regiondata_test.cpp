// Region data blocks and the key-colour shape scan.
#include "gameformats/regiondata.h"

#include <gtest/gtest.h>

#include <string>

using lw::RegionRect;

namespace {
// Checks region blocks and the scan that produces their rectangles, using data small enough to
// work out by hand. Blocks are spelled as lists of 32-bit numbers and turned into bytes, low byte
// first, so a table row reads as header size, type, count, rectangle-part size, bounding box and
// then the rectangles. Pictures are spelled as rows of text and scanned into rectangles, and one
// test feeds such a scan through encoding and decoding to tie the two halves together.
std::vector<std::uint8_t> le32(std::initializer_list<std::int64_t> values) {
    std::vector<std::uint8_t> out;
    for (std::int64_t v : values) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(std::uint64_t(v) >> (8 * i)));
    }
    return out;
}

std::optional<std::vector<RegionRect>> decode(const std::vector<std::uint8_t>& block) {
    // An empty vector may give a null pointer here, so the size has to be judged before a byte is
    // read.
    return lw::decodeRegionData(block.data(), block.size());
}

// A picture given as rows of text: '#' is the key colour, anything else is artwork.
std::vector<RegionRect> scan(const std::vector<std::string>& rows, int width, int height, RegionRect start) {
    return lw::shapeRects(width, height, start, [&](int x, int y) {
        // The bounds are tested before the character is read, and a position outside the text
        // counts as artwork.
        return y < int(rows.size()) && x < int(rows[y].size()) && rows[y][x] == '#';
    });
}
} // namespace

TEST(RegionData, EncodesTheWin32Layout) {
    const std::vector<RegionRect> rects = {{2, 0, 10, 1}, {0, 1, 3, 4}, {5, 1, 10, 4}};
    // Three rectangles of 16 bytes give the part size 48, and 0, 0, 10, 4 is the smallest box
    // around them all.
    EXPECT_EQ(lw::encodeRegionData(rects), le32({32, 1, 3, 48, 0, 0, 10, 4, 2, 0, 10, 1, 0, 1, 3, 4, 5, 1, 10, 4}));
    EXPECT_EQ(lw::encodeRegionData({}), le32({32, 1, 0, 0, 0, 0, 0, 0}));
}

TEST(RegionData, DecodesHandMadeBlocks) {
    // Two rectangles share the band from 2 to 3 with a gap between them, and nothing covers rows 3
    // to 5: bands must be ordered but need not touch.
    const std::vector<RegionRect> bands = {{0, 0, 4, 2}, {1, 2, 2, 3}, {3, 2, 4, 3}, {0, 5, 9, 6}};
    EXPECT_EQ(decode(le32({32, 1, 4, 64, 0, 0, 9, 6, 0, 0, 4, 2, 1, 2, 2, 3, 3, 2, 4, 3, 0, 5, 9, 6})), bands);
    // The rectangle-part size may be given as 0, and the bounding box is not relied on.
    EXPECT_EQ(decode(le32({32, 1, 1, 0, 7, 7, 7, 7, -3, -2, 5, 6})), (std::vector<RegionRect>{{-3, -2, 5, 6}}));
    // A block with no rectangles is valid and gives an empty list, which differs from the empty
    // optional that marks a refusal.
    EXPECT_EQ(decode(le32({32, 1, 0, 0, 0, 0, 0, 0})), std::vector<RegionRect>{});
}

TEST(RegionData, RejectsMalformedBlocks) {
    // Most rows spoil one property of an otherwise plausible block. In the wrapping row,
    // 0x10000001 times 16 is 0x100000010, which cut to 32 bits is 16, the very size the block
    // carries, so a 32-bit product would accept it.
    const std::vector<std::vector<std::uint8_t>> bad = {
        {},
        le32({32, 1, 0}),                                         // shorter than the header
        le32({40, 1, 1, 16, 0, 0, 1, 1, 0, 0, 1, 1}),             // header size
        le32({32, 2, 1, 16, 0, 0, 1, 1, 0, 0, 1, 1}),             // type
        le32({32, 1, 2, 32, 0, 0, 1, 1, 0, 0, 1, 1}),             // count beyond the length
        le32({32, 1, 0, 0, 0, 0, 1, 1, 0, 0, 1, 1}),              // bytes beyond the count
        le32({32, 1, 0x10000001, 16, 0, 0, 1, 1, 0, 0, 1, 1}),    // count that wraps 32 bits
        le32({32, 1, 1, 20, 0, 0, 1, 1, 0, 0, 1, 1}),             // part size
        le32({32, 1, 1, 16, 0, 0, 1, 1, 3, 0, 3, 1}),             // empty rectangle
        le32({32, 1, 1, 16, 0, 0, 1, 1, 0, 4, 1, 2}),             // upside down
        le32({32, 1, 2, 32, 0, 0, 9, 9, 5, 0, 9, 2, 0, 0, 4, 2}), // band not left to right
        le32({32, 1, 2, 32, 0, 0, 9, 9, 0, 0, 5, 2, 4, 0, 9, 2}), // overlap in a band
        le32({32, 1, 2, 32, 0, 0, 9, 9, 0, 2, 5, 4, 0, 0, 5, 2}), // bands bottom to top
        le32({32, 1, 2, 32, 0, 0, 9, 9, 0, 0, 5, 3, 6, 1, 9, 4}), // overlapping bands
    };
    for (std::size_t i = 0; i < bad.size(); ++i) EXPECT_FALSE(decode(bad[i])) << "case " << i;
}

TEST(RegionData, RoundTripsScannedShapes) {
    // The scan gives {1,0,3,1}, {0,1,4,2} and {2,2,4,3}, one band per row because no two
    // neighbouring rows have equal spans.
    const auto rects = scan({"#..#", "....", "##.."}, 4, 3, {0, 0, 4, 3});
    const auto block = lw::encodeRegionData(rects);
    EXPECT_EQ(decode(block), rects);
}

TEST(ShapeScan, CutsKeyColourRunsInBandedOrder) {
    struct Case {
        const char* what;
        std::vector<std::string> rows;
        int width, height;
        // The rectangle the scan is confined to; artwork outside it is not returned.
        RegionRect start;
        std::vector<RegionRect> expected;
    };
    // Right and bottom edges are exclusive. In the merging row, two rows with artwork in columns 1
    // and 2 become the single {1,0,3,2}, and the third row differs and starts a new band. In the
    // client area row the text is wider and taller than 3 by 2, and the key colour beyond that
    // size cuts nothing.
    const std::vector<Case> cases = {
        {"no key colour: one rectangle", {"...", "...", "..."}, 3, 3, {0, 0, 3, 3}, {{0, 0, 3, 3}}},
        {"hole", {"...", ".#.", "..."}, 3, 3, {0, 0, 3, 3}, {{0, 0, 3, 1}, {0, 1, 1, 2}, {2, 1, 3, 2}, {0, 2, 3, 3}}},
        {"run to the last column closes at the row's end",
         {"..##", "#...", "...."},
         4,
         3,
         {0, 0, 4, 3},
         {{0, 0, 2, 1}, {1, 1, 4, 2}, {0, 2, 4, 3}}},
        {"whole row cut", {"..", "##", ".."}, 2, 3, {0, 0, 2, 3}, {{0, 0, 2, 1}, {0, 2, 2, 3}}},
        {"equal rows merge into one band", {"#..", "#..", "..."}, 3, 3, {0, 0, 3, 3}, {{1, 0, 3, 2}, {0, 2, 3, 3}}},
        {"only the client area counts", {"...#", "...#", "####"}, 3, 2, {0, 0, 3, 2}, {{0, 0, 3, 2}}},
        {"button target starts inside its border",
         {"......", "......", "...#..", "......", "......", "......"},
         6,
         6,
         {2, 2, 4, 4},
         {{2, 2, 3, 3}, {2, 3, 4, 4}}},
        {"all key colour", {"##", "##"}, 2, 2, {0, 0, 2, 2}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(scan(c.rows, c.width, c.height, c.start), c.expected) << c.what;
    }
}
