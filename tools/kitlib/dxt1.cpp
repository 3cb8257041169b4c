// DXT1 mip chains through libsquish; the blocks of a level are independent, so they are shared out
// over worker threads by rows of blocks and written to their fixed places.
#include "dxt1.h"

#include <squish.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <stdexcept>
#include <thread>

namespace kittools {

std::size_t dxt1levelsize(int width, int height)
{
    return std::size_t((width + 3) / 4) * std::size_t((height + 3) / 4) * 8;
}

int mipcount(int width, int height)
{
    int levels = 1;
    while (width > 1 || height > 1) {
        width = std::max(1, width / 2);
        height = std::max(1, height / 2);
        ++levels;
    }
    return levels;
}

std::size_t dxt1chainsize(int width, int height)
{
    std::size_t total = 0;
    for (int level = 0, n = mipcount(width, height); level < n; ++level) {
        total += dxt1levelsize(width, height);
        width = std::max(1, width / 2);
        height = std::max(1, height / 2);
    }
    return total;
}

RgbaImage halve(const RgbaImage& image)
{
    RgbaImage out(std::max(1, image.width / 2), std::max(1, image.height / 2));
    const auto at = [&](int x, int y, int c) {
        x = std::min(x, image.width - 1);
        y = std::min(y, image.height - 1);
        return unsigned(image.pixels[(std::size_t(y) * image.width + x) * 4 + c]);
    };
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
            for (int c = 0; c < 4; ++c) {
                const unsigned sum = at(2 * x, 2 * y, c) + at(2 * x + 1, 2 * y, c) + at(2 * x, 2 * y + 1, c) +
                                     at(2 * x + 1, 2 * y + 1, c);
                out.pixels[(std::size_t(y) * out.width + x) * 4 + c] = static_cast<std::uint8_t>((sum + 2) / 4);
            }
    return out;
}

namespace {

// Compresses the block rows [first, last) of one level.
void compressrows(const RgbaImage& image, int flags, int first, int last, std::uint8_t* out)
{
    const int blocksacross = (image.width + 3) / 4;
    std::uint8_t block[16 * 4];
    for (int by = first; by < last; ++by)
        for (int bx = 0; bx < blocksacross; ++bx) {
            int mask = 0;
            for (int py = 0; py < 4; ++py)
                for (int px = 0; px < 4; ++px) {
                    const int x = bx * 4 + px;
                    const int y = by * 4 + py;
                    std::uint8_t* dst = block + (py * 4 + px) * 4;
                    if (x < image.width && y < image.height) {
                        const std::uint8_t* src = &image.pixels[(std::size_t(y) * image.width + x) * 4];
                        std::copy(src, src + 4, dst);
                        mask |= 1 << (py * 4 + px);
                    } else {
                        std::fill(dst, dst + 4, std::uint8_t(0));
                    }
                }
            squish::CompressMasked(block, mask, out + (std::size_t(by) * blocksacross + bx) * 8, flags);
        }
}

} // namespace

Bytes compressdxt1(const RgbaImage& image, unsigned threads, bool iterative)
{
    Bytes out(dxt1levelsize(image.width, image.height));
    const int flags = squish::kDxt1 | (iterative ? squish::kColourIterativeClusterFit : squish::kColourClusterFit);
    const int rows = (image.height + 3) / 4;
    if (threads == 0)
        threads = std::max(1u, std::thread::hardware_concurrency());
    threads = std::min<unsigned>(threads, unsigned(rows));
    if (threads <= 1) {
        compressrows(image, flags, 0, rows, out.data());
        return out;
    }
    // Rows are handed out one at a time so fast and slow rows balance across the workers.
    std::atomic<int> next{0};
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t)
        workers.emplace_back([&] {
            for (int row; (row = next.fetch_add(1)) < rows;)
                compressrows(image, flags, row, row + 1, out.data());
        });
    for (auto& w : workers)
        w.join();
    return out;
}

Bytes compressdxt1chain(const RgbaImage& image, unsigned threads)
{
    Bytes out;
    out.reserve(dxt1chainsize(image.width, image.height));
    RgbaImage level = image;
    for (int i = 0, n = mipcount(image.width, image.height); i < n; ++i) {
        if (i > 0)
            level = halve(level);
        const Bytes blocks = compressdxt1(level, threads);
        out.insert(out.end(), blocks.begin(), blocks.end());
    }
    return out;
}

RgbaImage decodedxt1(const std::uint8_t* data, std::size_t size, int width, int height)
{
    if (width <= 0 || height <= 0 || size < dxt1levelsize(width, height))
        throw std::runtime_error("DXT1 data too short for the picture");
    RgbaImage out(width, height);
    squish::DecompressImage(out.pixels.data(), width, height, data, squish::kDxt1);
    return out;
}

double psnr(const RgbaImage& a, const RgbaImage& b)
{
    if (a.width != b.width || a.height != b.height)
        throw std::runtime_error("pictures of different sizes");
    double sum = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i) {
        if (i % 4 == 3)
            continue;
        const double d = double(a.pixels[i]) - double(b.pixels[i]);
        sum += d * d;
    }
    const double mse = sum / (double(a.pixels.size()) / 4 * 3);
    return mse == 0 ? INFINITY : 10 * std::log10(255.0 * 255.0 / mse);
}

} // namespace kittools
