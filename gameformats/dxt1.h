// DXT1 textures as the kit tools need them: the box-filtered mip chain of a picture, its
// compression (libsquish cluster fit with refined end colours, blocks shared out over all cores)
// and the decoding of a level.
#pragma once

#include "gameformats/byteblocks.h"

#include <cstddef>
#include <cstdint>

namespace kittools {

// RGBA, 8 bits a channel, rows top to bottom without padding.
struct RgbaImage {
    int width = 0;
    int height = 0;
    Bytes pixels;
    RgbaImage() = default;
    RgbaImage(int w, int h) : width(w), height(h), pixels(std::size_t(w) * h * 4, 0) {}
};

// Bytes of one DXT1 level: 8 per started 4x4 block.
std::size_t dxt1LevelSize(int width, int height);
// Levels from the given size down to 1x1 (512x256 has 10).
int mipCount(int width, int height);
// Bytes of the whole chain of levels.
std::size_t dxt1ChainSize(int width, int height);

// The next level: each pixel the average of the 2x2 (or 2x1) pixels above it, rounded.
RgbaImage halve(const RgbaImage& image);

// One level to DXT1 blocks: libsquish's cluster fit, then each block's end colours refined on
// their 5:6:5 values. `threads` 0 allows every core; the result does not depend on it.
// `iterative` picks libsquish's iterative cluster fit over its single pass (the default).
Bytes compressDxt1(const RgbaImage& image, unsigned threads = 0, bool iterative = false);

// Every level, largest first, concatenated after the bytes of `out`: the data part of a DDS file.
Bytes compressDxt1Chain(const RgbaImage& image, unsigned threads = 0, Bytes out = {});

// Decodes one level; `size` must hold at least dxt1LevelSize(width, height) bytes.
RgbaImage decodeDxt1(const std::uint8_t* data, std::size_t size, int width, int height);

// Peak signal-to-noise ratio of the colour channels of two pictures of one size, in dB.
double psnr(const RgbaImage& a, const RgbaImage& b);

} // namespace kittools
