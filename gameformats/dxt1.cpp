// DXT1 mip chains through libsquish; the blocks are independent, so the rows of blocks of every
// level are shared out over one set of worker threads and written to their fixed places.
#include "gameformats/dxt1.h"

#include "gameformats/dxt1endpoints.h"

#include <squish.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <stdexcept>
#include <thread>

namespace kittools {

std::size_t dxt1LevelSize(int width, int height) {
    return std::size_t((width + 3) / 4) * std::size_t((height + 3) / 4) * 8;
}

int mipCount(int width, int height) {
    int levels = 1;
    while (width > 1 || height > 1) {
        width = std::max(1, width / 2);
        height = std::max(1, height / 2);
        ++levels;
    }
    return levels;
}

std::size_t dxt1ChainSize(int width, int height) {
    std::size_t total = 0;
    for (int level = 0, n = mipCount(width, height); level < n; ++level) {
        total += dxt1LevelSize(width, height);
        width = std::max(1, width / 2);
        height = std::max(1, height / 2);
    }
    return total;
}

RgbaImage halve(const RgbaImage& image) {
    RgbaImage out(std::max(1, image.width / 2), std::max(1, image.height / 2));
    const std::size_t stride = std::size_t(image.width) * 4;
    // Columns whose pair lies wholly inside the picture, averaged without the edge's clamps.
    const int paired = std::min(out.width, image.width / 2);
    for (int y = 0; y < out.height; ++y) {
        // An odd last row or column is paired with itself.
        const std::uint8_t* top = &image.pixels[std::size_t(std::min(2 * y, image.height - 1)) * stride];
        const std::uint8_t* bottom = &image.pixels[std::size_t(std::min(2 * y + 1, image.height - 1)) * stride];
        std::uint8_t* to = &out.pixels[std::size_t(y) * out.width * 4];
        for (int x = 0; x < paired; ++x)
            for (int c = 0; c < 4; ++c) {
                const unsigned sum = top[8 * x + c] + top[8 * x + 4 + c] + bottom[8 * x + c] + bottom[8 * x + 4 + c];
                to[x * 4 + c] = static_cast<std::uint8_t>((sum + 2) / 4);
            }
        for (int x = paired; x < out.width; ++x) {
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

// The 4x4 block at (bx, by) as 16 RGBA pixels, rows of four; pixels past the picture's edge are
// zero and left out of the mask it gives (bit 4 * row + column).
int gatherBlock(const RgbaImage& image, int bx, int by, std::uint8_t* block) {
    const int x = bx * 4, y = by * 4;
    const int across = std::min(4, image.width - x), down = std::min(4, image.height - y);
    if (across < 4 || down < 4) std::fill(block, block + 64, std::uint8_t(0));
    int mask = 0;
    for (int row = 0; row < down; ++row) {
        const std::uint8_t* src = &image.pixels[(std::size_t(y + row) * image.width + x) * 4];
        std::copy(src, src + across * 4, block + row * 16);
        mask |= ((1 << across) - 1) << (row * 4);
    }
    return mask;
}

// Every pixel of the mask has the colour of the first pixel, which is always in it.
bool oneColour(const std::uint8_t* block, int mask) {
    for (int i = 1; i < 16; ++i)
        if ((mask >> i & 1) && !std::equal(block + i * 4, block + i * 4 + 3, block)) return false;
    return true;
}

// One row of blocks of a level, into `out`: libsquish's cluster fit, then the ends refined.
// Blocks of one colour keep what libsquish made: its single-colour fit is exact. A block equal
// to the one before it (flat areas) takes that block's bytes, which the same steps would make.
void compressRow(const RgbaImage& image, int flags, int by, std::uint8_t* out) {
    const int blocksacross = (image.width + 3) / 4;
    std::uint8_t block[16 * 4], previous[16 * 4];
    int previousmask = -1;
    for (int bx = 0; bx < blocksacross; ++bx) {
        const int mask = gatherBlock(image, bx, by, block);
        std::uint8_t* to = out + std::size_t(bx) * 8;
        if (mask == previousmask && std::equal(block, block + sizeof block, previous)) {
            std::copy(to - 8, to, to);
            continue;
        }
        squish::CompressMasked(block, mask, to, flags);
        if (!oneColour(block, mask)) refineEndpoints(block, mask, to);
        std::copy(block, block + sizeof block, previous);
        previousmask = mask;
    }
}

// Rows of blocks of several levels, compressed into their places after the bytes `out` holds
// (the levels one after the other). Rows are handed out one at a time so fast and slow rows
// balance across the workers. This thread begins alone; when the rows prove slow it starts as
// many others as the work left, judged by its own pace so far, keeps busy: a picture of flat
// colours is done before any would have started, and a thread is not started for a sliver.
Bytes compressLevels(const std::vector<const RgbaImage*>& levels, unsigned threads, bool iterative, Bytes out) {
    struct Row {
        const RgbaImage* level;
        int by;
        std::size_t at;
    };
    std::vector<Row> rows;
    // The levels' blocks lie one after the other, 8 bytes each, so a row's place counts the
    // blocks before it.
    const std::size_t first = out.size();
    std::size_t total = first;
    for (const RgbaImage* level : levels) {
        const int blockrows = (level->height + 3) / 4;
        const std::size_t across = std::size_t((level->width + 3) / 4);
        for (int by = 0; by < blockrows; ++by) rows.push_back({level, by, total + std::size_t(by) * across * 8});
        total += dxt1LevelSize(level->width, level->height);
    }
    const std::size_t blocks = (total - first) / 8;
    out.resize(total);
    const int flags = squish::kDxt1 | (iterative ? squish::kColourIterativeClusterFit : squish::kColourClusterFit);
    if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        for (std::size_t i; (i = next.fetch_add(1)) < rows.size();)
            compressRow(*rows[i].level, flags, rows[i].by, out.data() + rows[i].at);
    };
    constexpr auto alone = std::chrono::microseconds(1500);
    constexpr double threadworth = 1000; // microseconds of work that pay for starting a thread
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> workers;
    bool judged = threads < 2;
    for (std::size_t i; (i = next.fetch_add(1)) < rows.size();) {
        compressRow(*rows[i].level, flags, rows[i].by, out.data() + rows[i].at);
        if (judged) continue;
        const auto spent = std::chrono::steady_clock::now() - start;
        if (spent <= alone) continue;
        judged = true;
        // Alone so far, so the rows before the next one are done.
        const std::size_t taken = i + 1;
        if (taken == rows.size()) break;
        const std::size_t done = (rows[taken].at - first) / 8;
        const double left =
            std::chrono::duration<double, std::micro>(spent).count() * double(blocks - done) / double(done);
        const std::size_t extra =
            std::min({std::size_t(threads - 1), rows.size() - taken, std::size_t(left / threadworth)});
        for (std::size_t t = 0; t < extra; ++t) workers.emplace_back(work);
    }
    for (auto& w : workers) w.join();
    return out;
}

} // namespace

Bytes compressDxt1(const RgbaImage& image, unsigned threads, bool iterative) {
    return compressLevels({&image}, threads, iterative, {});
}

Bytes compressDxt1Chain(const RgbaImage& image, unsigned threads, Bytes out) {
    const int n = mipCount(image.width, image.height);
    std::vector<RgbaImage> smaller;
    smaller.reserve(std::size_t(n - 1));
    std::vector<const RgbaImage*> levels{&image};
    for (int i = 1; i < n; ++i) levels.push_back(&smaller.emplace_back(halve(*levels.back())));
    return compressLevels(levels, threads, false, std::move(out));
}

RgbaImage decodeDxt1(const std::uint8_t* data, std::size_t size, int width, int height) {
    if (width <= 0 || height <= 0 || size < dxt1LevelSize(width, height))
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
