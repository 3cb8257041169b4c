// The image buffer `imagebuf` that image loading fills and the image file writers read, and the
// per-command context that holds what the image routines remember across the images of one run.
#pragma once

#include "host/files.h"
#include "shpi/palette.h"

#include <cstdint>
#include <optional>

namespace nardex {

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

// What the image routines carry from one image to the next within one command. Each command
// run makes one; tests make a fresh one per case.
struct ImageContext {
    // The first palette found for an indexed SHPI record in this run; later indexed records start
    // from it instead of the grey ramp.
    std::optional<Palette> lastpalette;
};

} // namespace nardex
