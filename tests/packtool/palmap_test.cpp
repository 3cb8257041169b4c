// The nearest-palette colour mapper against a brute-force search over cell centres.
#include "images/palmap.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>

using namespace nardex;

namespace {

// The answer the mapper must give: the nearest entry to the centre of the colour's cell, by
// weighted differences (red 2, green 3, blue 1), the lower index on ties.
int oracle(const std::vector<std::uint8_t>& pal, int count, int excluded, int r, int g, int b) {
    const int cr = (r >> 3 << 3) + 4, cg = (g >> 2 << 2) + 2, cb = (b >> 3 << 3) + 4;
    int best = 0, bestdist = INT_MAX;
    for (int i = 0; i < count; ++i) {
        if (i == excluded) continue;
        const int dr = (cr - pal[4 * i]) * 2, dg = (cg - pal[4 * i + 1]) * 3, db = cb - pal[4 * i + 2];
        const int d = dr * dr + dg * dg + db * db;
        if (d < bestdist) {
            bestdist = d;
            best = i;
        }
    }
    return best;
}

TEST(Palmap, MatchesBruteForceOverCellCentres) {
    std::mt19937 rng(2024);
    for (int round = 0; round < 6; ++round) {
        const int count = round < 2 ? 256 : 1 + static_cast<int>(rng() % 256);
        std::vector<std::uint8_t> pal(4 * 256);
        // Some palettes crowd a small range so that ties and pruning matter.
        const int spread = round % 3 == 0 ? 16 : 256;
        for (auto& v : pal) v = static_cast<std::uint8_t>(rng() % spread + (spread == 16 ? 100 : 0));
        const int excluded = round % 2 ? static_cast<int>(rng() % count) : -1;
        Palmap map(pal.data(), count, 4, excluded);
        for (int n = 0; n < 1500; ++n) {
            const int r = static_cast<int>(rng() % 256), g = static_cast<int>(rng() % 256),
                      b = static_cast<int>(rng() % 256);
            ASSERT_EQ(map.palmapcolor(r, g, b), oracle(pal, count, excluded, r, g, b))
                << "round " << round << " colour " << r << "," << g << "," << b;
        }
    }
}

TEST(Palmap, WeightsCellsAndExclusion) {
    // (100, 100, 100): a colour 10 greener loses to one 10 redder.
    const std::uint8_t pal[] = {100, 110, 100, 0, 110, 100, 100, 0, 1, 2, 3, 0};
    Palmap map(pal, 3, 4, -1);
    EXPECT_EQ(map.palmapcolor(100, 100, 100), 1);
    // (0, 0, 0) and (7, 3, 7) share a cell; (8, 0, 0) is the next red cell.
    const std::uint8_t edge[] = {6, 1, 6, 0, 6, 1, 6, 0, 0, 0, 0, 0};
    Palmap excluding(edge, 3, 4, 0);
    EXPECT_EQ(excluding.palmapcolor(0, 0, 0), 1);
    EXPECT_EQ(excluding.palmapcolor(7, 3, 7), 1);
    Palmap all(edge, 3, 4, -1);
    EXPECT_EQ(all.palmapcolor(6, 1, 6), 0); // equal entries: the lower index
}

} // namespace
