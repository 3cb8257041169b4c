// The DXT1 chain as patcher builds it: a picture compressed whole gives the bytes of its blocks
// compressed one by one (flat runs, edge blocks and repeats included), the worker threads do not
// change a byte, and the box filter pairs an odd last row or column with itself.
#include "gameformats/dds.h"
#include "gameformats/dxt1.h"

#include <gtest/gtest.h>

#include <random>

using namespace kittools;

namespace {

// Flat areas of a few colours (whole runs of equal blocks, also at the right and bottom edges)
// with a noisy band through them, so blocks repeat, differ, and repeat again after a change; some
// blocks differ from the one before only in their last row.
RgbaImage patchwork(int width, int height) {
    RgbaImage image(width, height);
    std::mt19937 rng(29);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = &image.pixels[(std::size_t(y) * width + x) * 4];
            const bool noisy = x > width / 3 && x < width / 2;
            const bool dotted = y % 4 == 3 && x % 4 == 1 && x / 4 % 5 == 2;
            const int area = (x / 12 + y / 8 + (dotted ? 1 : 0)) % 3;
            p[0] = noisy ? std::uint8_t(rng()) : std::uint8_t(40 + 90 * area);
            p[1] = noisy ? std::uint8_t(rng()) : std::uint8_t(200 - 70 * area);
            p[2] = std::uint8_t(noisy ? rng() : 17);
            p[3] = 255;
        }
    return image;
}

// The block at (bx, by) as a picture of its own: 4x4, or what is left of the picture at an edge.
RgbaImage blockof(const RgbaImage& image, int bx, int by) {
    RgbaImage block(std::min(4, image.width - 4 * bx), std::min(4, image.height - 4 * by));
    for (int y = 0; y < block.height; ++y)
        for (int x = 0; x < block.width; ++x)
            for (int c = 0; c < 4; ++c)
                block.pixels[(std::size_t(y) * block.width + x) * 4 + c] =
                    image.pixels[(std::size_t(4 * by + y) * image.width + 4 * bx + x) * 4 + c];
    return block;
}

TEST(Dxt1Chain, APictureGivesTheBytesOfItsBlocksOneByOne) {
    for (const auto& [width, height] : {std::pair{61, 30}, std::pair{64, 32}, std::pair{3, 2}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        const RgbaImage picture = patchwork(width, height);
        Bytes onebyone;
        for (int by = 0; by < (height + 3) / 4; ++by)
            for (int bx = 0; bx < (width + 3) / 4; ++bx) {
                const Bytes block = compressDxt1(blockof(picture, bx, by), 1);
                onebyone.insert(onebyone.end(), block.begin(), block.end());
            }
        EXPECT_EQ(compressDxt1(picture, 1), onebyone);
    }
}

// A picture slow enough that workers start (noise everywhere) comes out byte for byte as on one
// thread, and the DDS file is its header followed by that chain.
TEST(Dxt1Chain, WorkerThreadsChangeNoByte) {
    RgbaImage noisy(256, 128);
    std::mt19937 rng(2004);
    for (std::size_t i = 0; i < noisy.pixels.size(); ++i) noisy.pixels[i] = i % 4 == 3 ? 255 : std::uint8_t(rng());
    const Bytes single = compressDxt1Chain(noisy, 1);
    ASSERT_EQ(single.size(), dxt1ChainSize(256, 128));
    EXPECT_EQ(compressDxt1Chain(noisy, 16), single);
    Bytes dds = makeDxt1Header(256, 128);
    dds.insert(dds.end(), single.begin(), single.end());
    EXPECT_EQ(makeDxt1Dds(noisy, 3), dds);
}

TEST(Dxt1Chain, HalvingPairsAnOddLastRowOrColumnWithItself) {
    // Pixels by value: red = 10 * column + 100 * row, green = 255 - red / 2 (rounded down).
    const auto picture = [](int width, int height) {
        RgbaImage image(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                std::uint8_t* p = &image.pixels[(std::size_t(y) * width + x) * 4];
                p[0] = std::uint8_t(10 * x + 100 * y);
                p[1] = std::uint8_t(255 - p[0] / 2);
                p[3] = 255;
            }
        return image;
    };
    struct Case {
        int width, height;
        int halfwidth, halfheight;
        int x, y;
        int red; // of the pixel at (x, y) of the half
    } cases[] = {
        {4, 2, 2, 1, 1, 0, (20 + 30 + 120 + 130 + 2) / 4},
        {5, 2, 2, 1, 1, 0, (20 + 30 + 120 + 130 + 2) / 4}, // the fifth column drops out
        {1, 2, 1, 1, 0, 0, (0 + 0 + 100 + 100 + 2) / 4},   // one column pairs with itself
        {2, 1, 1, 1, 0, 0, (0 + 10 + 0 + 10 + 2) / 4},     // one row pairs with itself
        {1, 1, 1, 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const RgbaImage source = picture(c.width, c.height);
        const RgbaImage half = halve(source);
        ASSERT_EQ(half.width, c.halfwidth);
        ASSERT_EQ(half.height, c.halfheight);
        const std::uint8_t* p = &half.pixels[(std::size_t(c.y) * half.width + c.x) * 4];
        EXPECT_EQ(p[0], c.red);
        EXPECT_EQ(p[3], 255);
    }
}

} // namespace
