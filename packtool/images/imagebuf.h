// The image buffer `imagebuf` that image loading and the image file readers fill and the image
// file writers read: its pixel planes, its size, its 256-entry palette, and the largest picture
// the tool takes.
#pragma once

#include "host/files.h"

#include <array>
#include <cstdint>

namespace nardex {

// 256 entries of red, green, blue, alpha (entry i at bytes 4i .. 4i + 3).
using Palette = std::array<std::uint8_t, 1024>;

// Largest picture this tool decodes or encodes (pixels); larger headers are refused, so no size
// computation can overflow and no hostile header can ask for gigabytes.
constexpr std::int64_t maxpixels = std::int64_t(1) << 26;

// The planes of one picture: RGB (3 bytes a pixel: red, green, blue), index and alpha (1 byte a
// pixel, alpha 255 opaque), rows top to bottom without padding. An empty plane does not exist: a
// truecolour picture has no index plane, an opaque one usually no alpha plane.
struct PixelPlanes {
    Buffer rgb;
    Buffer index;
    Buffer alpha;
};

// One picture: its planes, its size and its palette.
struct imagebuf : PixelPlanes {
    std::int32_t width = 0;
    std::int32_t height = 0;
    Palette palette{};
};

// Releases the planes (width, height and palette stay).
void freeimage(imagebuf& image);

// The colours of an indexed picture's pixels: each index's palette entry as red, green, blue.
Buffer palettergb(const Buffer& index, const Palette& palette);
// Each index's palette alpha; `translucent` tells whether any of them is below 255.
Buffer palettealpha(const Buffer& index, const Palette& palette, bool& translucent);

} // namespace nardex
