// The image buffer `imagebuf` that image loading fills and the image file writers read, and the
// per-command context that holds what the image routines remember across the images of one run.
#pragma once

#include "host/files.h"
#include "shpi/palette.h"

#include <cstdint>
#include <optional>

namespace nardex {

// One picture: RGB plane (3 bytes a pixel: red, green, blue), index plane and alpha plane (1 byte
// a pixel, alpha 255 opaque), rows top to bottom without padding. An empty plane does not exist:
// a truecolour picture has no index plane, an opaque one usually no alpha plane.
struct imagebuf {
    Buffer rgb;
    Buffer index;
    Buffer alpha;
    std::int32_t width = 0;
    std::int32_t height = 0;
    Palette palette{};
};

// Releases the planes (width, height and palette stay).
void freeimage(imagebuf& image);

// What the image routines carry from one image to the next within one command. Each command
// run makes one; tests make a fresh one per case.
struct ImageContext {
    // The first palette found for an indexed SHPI record in this run; later indexed records start
    // from it instead of the grey ramp.
    std::optional<Palette> lastpalette;
};

} // namespace nardex
