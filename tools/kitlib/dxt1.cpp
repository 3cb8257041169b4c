// DXT1 mip chains through libsquish; the blocks are independent, so the rows of blocks of every
// level are shared out over one set of worker threads and written to their fixed places.
#include "dxt1.h"

#include "dxt1endpoints.h"

#include <squish.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <stdexcept>
#include <thread>

namespace kittools {

std::size_t dxt1levelsize(int width, int height) {
    return std::size_t((width + 3) / 4) * std::size_t((height + 3) / 4) * 8;
}

int mipcount(int width, int height) {
    int levels = 1;
    while (width > 1 || height > 1) {
        width = std::max(1, width / 2);
        height = std::max(1, height / 2);
        ++levels;
    }
    return levels;
}

std::size_t dxt1chainsize(int width, int height) {
    std::size_t total = 0;
    for (int level = 0, n = mipcount(width, height); level < n; ++level) {
        total += dxt1levelsize(width, height);
        width = std::max(1, width / 2);
        height = std::max(1, height / 2);
    }
    return total;
}

RgbaImage halve(const RgbaImage& image) {
    RgbaImage out(std::max(1, image.width / 2), std::max(1, image.height / 2));
    const std::size_t stride = std::size_t(image.width) * 4;
    for (int y = 0; y < out.height; ++y) {
        // An odd last row or column is paired with itself.
        const std::uint8_t* top = &image.pixels[std::size_t(std::min(2 * y, image.height - 1)) * stride];
        const std::uint8_t* bottom = &image.pixels[std::size_t(std::min(2 * y + 1, image.height - 1)) * stride];
        std::uint8_t* to = &out.pixels[std::size_t(y) * out.width * 4];
        for (int x = 0; x < out.width; ++x) {
            const std::size_t left = std::size_t(std::min(2 * x, image.width - 1)) * 4;
            const std::size_t right = std::size_t(std::min(2 * x + 1, image.width - 1)) * 4;
            for (int c = 0; c < 4; ++c) {
                const unsigned sum = top[left + c] + top[right + c] + bottom[left + c] + bottom[right + c];
                to[x * 4 + c] = static_cast<std::uint8_t>((sum + 2) / 4);
            }
        }
    }
    return out;
}

namespace {

// One row of blocks of a level, into `out`: libsquish's cluster fit, then the ends refined.
// Blocks of one colour keep what libsquish made: its single-colour fit is exact.
void compressrow(const RgbaImage& image, int flags, int by, std::uint8_t* out) {
    const int blocksacross = (image.width + 3) / 4;
    std::uint8_t block[16 * 4];
    for (int bx = 0; bx < blocksacross; ++bx) {
        int mask = 0;
        bool onecolour = true;
        for (int py = 0; py < 4; ++py)
            for (int px = 0; px < 4; ++px) {
                const int x = bx * 4 + px;
                const int y = by * 4 + py;
                std::uint8_t* dst = block + (py * 4 + px) * 4;
                if (x < image.width && y < image.height) {
                    const std::uint8_t* src = &image.pixels[(std::size_t(y) * image.width + x) * 4];
                    std::copy(src, src + 4, dst);
                    onecolour = onecolour && (!mask || std::equal(dst, dst + 3, block));
                    mask |= 1 << (py * 4 + px);
                } else {
                    std::fill(dst, dst + 4, std::uint8_t(0));
                }
            }
        std::uint8_t* to = out + std::size_t(bx) * 8;
        squish::CompressMasked(block, mask, to, flags);
        if (!onecolour) refineendpoints(block, mask, to);
    }
}

// Rows of blocks of several levels, compressed into their places in `out` (the levels one
// after the other). Rows are handed out one at a time so fast and slow rows balance across the
// workers. This thread begins alone and starts the others only when the rows prove slow: a
// picture of flat colours is done before threads would have started.
Bytes compresslevels(const std::vector<RgbaImage>& levels, unsigned threads, bool iterative) {
    struct Row {
        const RgbaImage* level;
        int by;
        std::size_t at;
    };
    std::vector<Row> rows;
    std::size_t total = 0;
    for (const RgbaImage& level : levels) {
        const int blockrows = (level.height + 3) / 4;
        const std::size_t rowbytes = std::size_t((level.width + 3) / 4) * 8;
        for (int by = 0; by < blockrows; ++by) rows.push_back({&level, by, total + std::size_t(by) * rowbytes});
        total += dxt1levelsize(level.width, level.height);
    }
    Bytes out(total);
    const int flags = squish::kDxt1 | (iterative ? squish::kColourIterativeClusterFit : squish::kColourClusterFit);
    if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        for (std::size_t i; (i = next.fetch_add(1)) < rows.size();)
            compressrow(*rows[i].level, flags, rows[i].by, out.data() + rows[i].at);
    };
    constexpr auto alone = std::chrono::microseconds(1500);
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> workers;
    for (std::size_t i; (i = next.fetch_add(1)) < rows.size();) {
        compressrow(*rows[i].level, flags, rows[i].by, out.data() + rows[i].at);
        if (workers.empty() && threads > 1 && std::chrono::steady_clock::now() - start > alone) {
            const std::size_t left = rows.size() - std::min(rows.size(), next.load());
            for (unsigned t = 1; t < std::min<std::size_t>(threads, left + 1); ++t) workers.emplace_back(work);
            if (workers.empty()) break;
        }
    }
    for (auto& w : workers) w.join();
    return out;
}

} // namespace

Bytes compressdxt1(const RgbaImage& image, unsigned threads, bool iterative) {
    return compresslevels({image}, threads, iterative);
}

Bytes compressdxt1chain(const RgbaImage& image, unsigned threads) {
    std::vector<RgbaImage> levels{image};
    for (int i = 1, n = mipcount(image.width, image.height); i < n; ++i) levels.push_back(halve(levels.back()));
    return compresslevels(levels, threads, false);
}

RgbaImage decodedxt1(const std::uint8_t* data, std::size_t size, int width, int height) {
    if (width <= 0 || height <= 0 || size < dxt1levelsize(width, height))
        throw std::runtime_error("DXT1 data too short for the picture");
    RgbaImage out(width, height);
    squish::DecompressImage(out.pixels.data(), width, height, data, squish::kDxt1);
    return out;
}

double psnr(const RgbaImage& a, const RgbaImage& b) {
    if (a.width != b.width || a.height != b.height) throw std::runtime_error("pictures of different sizes");
    double sum = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i) {
        if (i % 4 == 3) continue;
        const double d = double(a.pixels[i]) - double(b.pixels[i]);
        sum += d * d;
    }
    const double mse = sum / (double(a.pixels.size()) / 4 * 3);
    return mse == 0 ? INFINITY : 10 * std::log10(255.0 * 255.0 / mse);
}

} // namespace kittools
