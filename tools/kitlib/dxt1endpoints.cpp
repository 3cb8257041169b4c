// The cluster fit picks the end colours before rounding them to 5:6:5, so the rounded pair is
// seldom the best one near it; a few single steps of one channel of one end, each kept when the
// block's error falls, win back much of what the rounding lost, mostly on smooth gradients.
#include "dxt1endpoints.h"

#include <cstring>

namespace kittools {

namespace {

struct Rgb {
    int r, g, b;
};

Rgb expand565(int c)
{
    const int r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
    return {(r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2)};
}

// The colours a decoder makes of the two ends; four when the first is the larger.
int palette(int c0, int c1, Rgb p[4])
{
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

// Squared error of the pixels with the nearest colour of the pair for each, and those indices;
// once the error reaches `enough` the count stops there (the pair has lost).
long blockerror(const std::uint8_t* rgba, int mask, int c0, int c1, std::uint32_t& indices, long enough)
{
    Rgb p[4];
    const int n = palette(c0, c1, p);
    long total = 0;
    indices = 0;
    for (int i = 0; i < 16 && total < enough; ++i) {
        if (!(mask >> i & 1))
            continue;
        const std::uint8_t* px = rgba + 4 * i;
        int best = 1 << 30, chosen = 0;
        for (int k = 0; k < n; ++k) {
            const int dr = px[0] - p[k].r, dg = px[1] - p[k].g, db = px[2] - p[k].b;
            const int e = dr * dr + dg * dg + db * db;
            if (e < best) {
                best = e;
                chosen = k;
            }
        }
        total += best;
        indices |= std::uint32_t(chosen) << (2 * i);
    }
    return total;
}

// One 5:6:5 channel of c moved by d, or -1 past its range.
int step(int c, int channel, int d)
{
    const int shift[] = {11, 5, 0}, top[] = {31, 63, 31};
    const int v = ((c >> shift[channel]) & top[channel]) + d;
    if (v < 0 || v > top[channel])
        return -1;
    return (c & ~(top[channel] << shift[channel])) | (v << shift[channel]);
}

} // namespace

long refineendpoints(const std::uint8_t* rgba, int mask, std::uint8_t* block)
{
    int c[2] = {block[0] | (block[1] << 8), block[2] | (block[3] << 8)};
    std::uint32_t given;
    std::memcpy(&given, block + 4, 4);
    const bool four = c[0] > c[1];
    if (!four)
        for (int i = 0; i < 16; ++i)
            if ((mask >> i & 1) && (given >> (2 * i) & 3) == 3)
                return -1; // a block with transparent pixels stays as it is
    std::uint32_t indices;
    long best = blockerror(rgba, mask, c[0], c[1], indices, 1L << 40);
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
                    if (tried[end] < 0 || (tried[0] > tried[1]) != four)
                        continue;
                    std::uint32_t triedindices;
                    const long e = blockerror(rgba, mask, tried[0], tried[1], triedindices, best);
                    if (e < best) {
                        best = e;
                        c[0] = tried[0];
                        c[1] = tried[1];
                        indices = triedindices;
                        improved = changed = true;
                    }
                }
        if (!improved)
            break;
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
