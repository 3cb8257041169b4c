// The colour mapper's box fill: candidates narrowed by the smallest and largest distance any
// entry can have to the box, then the best candidate per cell.
#include "images/palmap.h"

#include <algorithm>
#include <climits>

namespace nardex {

namespace {

constexpr int weights[3] = {2, 3, 1};
constexpr int cellshift[3] = {3, 2, 3}; // channel value >> shift = cell
constexpr int boxcells[3] = {4, 8, 4};  // cells per box side
constexpr int cellsize[3] = {8, 4, 8};  // channel values per cell

int cacheindex(int c0, int c1, int c2) {
    return (c0 * 64 + c1) * 32 + c2;
}

int square(int v) {
    return v * v;
}

} // namespace

Palmap::Palmap(const std::uint8_t* palette, int count, int stride, int excluded)
    : excluded_(excluded), cache_(32 * 64 * 32, 0) {
    for (int i = 0; i < count; ++i) {
        red_.push_back(palette[i * stride]);
        green_.push_back(palette[i * stride + 1]);
        blue_.push_back(palette[i * stride + 2]);
    }
}

int Palmap::palmapcolor(int red, int green, int blue) {
    const int c0 = (red & 255) >> cellshift[0], c1 = (green & 255) >> cellshift[1], c2 = (blue & 255) >> cellshift[2];
    if (cache_[cacheindex(c0, c1, c2)] == 0) palmapfillbox(c0, c1, c2);
    return cache_[cacheindex(c0, c1, c2)] - 1;
}

void Palmap::palmapfillbox(int c0, int c1, int c2) {
    const int cell[3] = {c0, c1, c2};
    int first[3], min[3], max[3], mid[3];
    for (int c = 0; c < 3; ++c) {
        first[c] = cell[c] / boxcells[c] * boxcells[c];
        min[c] = first[c] * cellsize[c] + cellsize[c] / 2;
        max[c] = min[c] + (boxcells[c] - 1) * cellsize[c];
        mid[c] = (min[c] + max[c]) / 2;
    }
    const int count = static_cast<int>(red_.size());
    // palmapnearby: an entry whose least distance to the box exceeds the least of all entries'
    // greatest distances can be best for no cell.
    std::vector<int> nearest(count, INT_MAX);
    int bound = INT_MAX;
    for (int i = 0; i < count; ++i) {
        if (i == excluded_) continue;
        const int value[3] = {red_[i], green_[i], blue_[i]};
        int least = 0, most = 0;
        for (int c = 0; c < 3; ++c) {
            const int x = value[c], w = weights[c];
            if (x < min[c]) {
                least += square((x - min[c]) * w);
                most += square((x - max[c]) * w);
            } else if (x > max[c]) {
                least += square((x - max[c]) * w);
                most += square((x - min[c]) * w);
            } else {
                most += square((x - (x <= mid[c] ? max[c] : min[c])) * w);
            }
        }
        nearest[i] = least;
        bound = std::min(bound, most);
    }
    // palmapbest: per cell, the first candidate with the strictly smallest distance.
    int best[4][8][4];
    int bestdist[4][8][4];
    for (auto& plane : bestdist)
        for (auto& row : plane) std::fill(std::begin(row), std::end(row), INT_MAX);
    for (auto& plane : best)
        for (auto& row : plane) std::fill(std::begin(row), std::end(row), 0);
    for (int i = 0; i < count; ++i) {
        if (i == excluded_ || nearest[i] > bound) continue;
        int d0[4], d1[8], d2[4];
        for (int k = 0; k < 4; ++k) d0[k] = square((min[0] + k * cellsize[0] - red_[i]) * weights[0]);
        for (int k = 0; k < 8; ++k) d1[k] = square((min[1] + k * cellsize[1] - green_[i]) * weights[1]);
        for (int k = 0; k < 4; ++k) d2[k] = square((min[2] + k * cellsize[2] - blue_[i]) * weights[2]);
        for (int a = 0; a < 4; ++a)
            for (int b = 0; b < 8; ++b)
                for (int c = 0; c < 4; ++c) {
                    const int d = d0[a] + d1[b] + d2[c];
                    if (d < bestdist[a][b][c]) {
                        bestdist[a][b][c] = d;
                        best[a][b][c] = i;
                    }
                }
    }
    for (int a = 0; a < 4; ++a)
        for (int b = 0; b < 8; ++b)
            for (int c = 0; c < 4; ++c)
                cache_[cacheindex(first[0] + a, first[1] + b, first[2] + c)] =
                    static_cast<std::uint16_t>(best[a][b][c] + 1);
}

} // namespace nardex
