// The cluster fit picks the end colours before rounding them to 5:6:5, so the rounded pair is
// seldom the best one near it; a few single steps of one channel of one end, each kept when the
// block's error falls, win back much of what the rounding lost, mostly on smooth gradients.
#include "gameformats/dxt1endpoints.h"

#include <cstring>

namespace kittools {

namespace {

struct Rgb {
    int r, g, b;
};

Rgb expand565(int c) {
    const int r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
    return {(r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2)};
}

// The colours a decoder makes of the two ends; four when the first is the larger.
int palette(int c0, int c1, Rgb p[4]) {
    p[0] = expand565(c0);
    p[1] = expand565(c1);
    if (c0 > c1) {
        p[2] = {(2 * p[0].r + p[1].r) / 3, (2 * p[0].g + p[1].g) / 3, (2 * p[0].b + p[1].b) / 3};
        p[3] = {(p[0].r + 2 * p[1].r) / 3, (p[0].g + 2 * p[1].g) / 3, (p[0].b + 2 * p[1].b) / 3};
        return 4;
    }
    p[2] = {(p[0].r + p[1].r) / 2, (p[0].g + p[1].g) / 2, (p[0].b + p[1].b) / 2};
    return 3; // the fourth is transparent black, never chosen for a pixel here
}

// The block's pixels channel by channel, with a weight of 0 for those outside the mask, so the
// error of all 16 is computed in one sweep the compiler can vectorise.
struct Pixels {
    int r[16], g[16], b[16], w[16];
};

// Squared error of the pixels with the nearest colour of the pair for each, and those indices.
long blockError(const Pixels& px, int c0, int c1, std::uint32_t& indices) {
    Rgb p[4];
    const int n = palette(c0, c1, p);
    int best[16], chosen[16];
    for (int i = 0; i < 16; ++i) {
        best[i] = 1 << 30;
        chosen[i] = 0;
    }
    for (int k = 0; k < n; ++k)
        for (int i = 0; i < 16; ++i) {
            const int dr = px.r[i] - p[k].r, dg = px.g[i] - p[k].g, db = px.b[i] - p[k].b;
            const int e = dr * dr + dg * dg + db * db;
            chosen[i] = e < best[i] ? k : chosen[i];
            best[i] = e < best[i] ? e : best[i];
        }
    long total = 0;
    indices = 0;
    for (int i = 0; i < 16; ++i) {
        total += best[i] * px.w[i];
        indices |= std::uint32_t(chosen[i] * px.w[i]) << (2 * i);
    }
    return total;
}

// One 5:6:5 channel of c moved by d, or -1 past its range.
int step(int c, int channel, int d) {
    const int shift[] = {11, 5, 0}, top[] = {31, 63, 31};
    const int v = ((c >> shift[channel]) & top[channel]) + d;
    if (v < 0 || v > top[channel]) return -1;
    return (c & ~(top[channel] << shift[channel])) | (v << shift[channel]);
}

} // namespace

long refineEndpoints(const std::uint8_t* rgba, int mask, std::uint8_t* block) {
    int c[2] = {block[0] | (block[1] << 8), block[2] | (block[3] << 8)};
    std::uint32_t given;
    std::memcpy(&given, block + 4, 4);
    const bool four = c[0] > c[1];
    if (!four)
        for (int i = 0; i < 16; ++i)
            if ((mask >> i & 1) && (given >> (2 * i) & 3) == 3)
                return -1; // a block with transparent pixels stays as it is
    Pixels px;
    for (int i = 0; i < 16; ++i) {
        px.r[i] = rgba[4 * i];
        px.g[i] = rgba[4 * i + 1];
        px.b[i] = rgba[4 * i + 2];
        px.w[i] = mask >> i & 1;
    }
    std::uint32_t indices;
    long best = blockError(px, c[0], c[1], indices);
    // The nearest colour for each pixel is never worse than the index the block holds.
    bool changed = indices != given;
    constexpr int rounds = 8;
    for (int round = 0; round < rounds && best > 0; ++round) {
        bool improved = false;
        for (int end = 0; end < 2; ++end)
            for (int channel = 0; channel < 3; ++channel)
                for (int d = -1; d <= 1; d += 2) {
                    int tried[2] = {c[0], c[1]};
                    tried[end] = step(c[end], channel, d);
                    if (tried[end] < 0 || (tried[0] > tried[1]) != four) continue;
                    std::uint32_t triedindices;
                    const long e = blockError(px, tried[0], tried[1], triedindices);
                    if (e < best) {
                        best = e;
                        c[0] = tried[0];
                        c[1] = tried[1];
                        indices = triedindices;
                        improved = changed = true;
                    }
                }
        if (!improved) break;
    }
    if (changed) {
        block[0] = std::uint8_t(c[0]);
        block[1] = std::uint8_t(c[0] >> 8);
        block[2] = std::uint8_t(c[1]);
        block[3] = std::uint8_t(c[1] >> 8);
        std::memcpy(block + 4, &indices, 4);
    }
    return best;
}

} // namespace kittools
