// The refinement of DXT1 end colours against libsquish's own blocks, both decoded by libsquish:
// never a worse block, a better picture on smooth gradients, blocks with transparency untouched.
#include "gameformats/dxt1endpoints.h"

#include <squish.h>

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>

using namespace kittools;

namespace {

using Pixels = std::array<std::uint8_t, 64>;

// Squared RGB error of the block as libsquish decodes it, over the pixels of the mask.
long decodederror(const Pixels& rgba, int mask, const std::uint8_t* block) {
    std::uint8_t back[64];
    squish::Decompress(back, block, squish::kDxt1);
    long total = 0;
    for (int i = 0; i < 16; ++i)
        for (int c = 0; mask >> i & 1 && c < 3; ++c) {
            const long d = long(rgba[4 * i + c]) - back[4 * i + c];
            total += d * d;
        }
    return total;
}

Pixels gradient(int x0, int y0, int dx, int dy) {
    Pixels p{};
    for (int i = 0; i < 16; ++i) {
        const int v = x0 + (i % 4) * dx + (i / 4) * dy;
        p[4 * i] = std::uint8_t(std::clamp(v, 0, 255));
        p[4 * i + 1] = std::uint8_t(std::clamp(255 - v / 2, 0, 255));
        p[4 * i + 2] = std::uint8_t(std::clamp(y0 + v / 3, 0, 255));
        p[4 * i + 3] = 255;
    }
    return p;
}

TEST(Dxt1Endpoints, NeverWorseThanTheClusterFitAndBetterOnGradients) {
    std::mt19937 rng(3);
    struct Case {
        const char* what;
        int mask;
        bool noisy;
    };
    const Case cases[] = {{"whole gradient blocks", 0xFFFF, false},
                          {"gradient blocks cut by the picture's edge", 0x0777, false},
                          {"noisy blocks", 0xFFFF, true},
                          {"noisy blocks of two pixels", 0x0011, true}};
    for (const Case& c : cases) {
        long before = 0, after = 0;
        for (int n = 0; n < 400; ++n) {
            Pixels p = gradient(int(rng() % 200), int(rng() % 100), int(rng() % 9) - 4, int(rng() % 13) - 6);
            for (int i = 0; c.noisy && i < 64; ++i)
                if (i % 4 != 3) p[i] = std::uint8_t(rng());
            std::uint8_t squished[8], refined[8];
            squish::CompressMasked(p.data(), c.mask, squished, squish::kDxt1 | squish::kColourClusterFit);
            std::memcpy(refined, squished, 8);
            const long reported = refineEndpoints(p.data(), c.mask, refined);
            const long e0 = decodederror(p, c.mask, squished), e1 = decodederror(p, c.mask, refined);
            ASSERT_LE(e1, e0) << c.what << ", block " << n;
            EXPECT_EQ(reported, e1) << c.what << ", block " << n;
            before += e0;
            after += e1;
        }
        if (!c.noisy) {
            EXPECT_LT(after, before) << c.what;
        }
    }
}

TEST(Dxt1Endpoints, ABlockWithTransparentPixelsStaysAsItIs) {
    Pixels p = gradient(40, 20, 3, 5);
    p[3] = p[7] = 0; // two transparent pixels: libsquish gives them the transparent black index
    std::uint8_t squished[8], refined[8];
    squish::CompressMasked(p.data(), 0xFFFF, squished, squish::kDxt1 | squish::kColourClusterFit);
    std::memcpy(refined, squished, 8);
    refineEndpoints(p.data(), 0xFFFF, refined);
    EXPECT_EQ(std::memcmp(refined, squished, 8), 0);
}

} // namespace
