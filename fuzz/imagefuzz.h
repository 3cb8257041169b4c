// Shared body of the image reader fuzz targets: run one reader and check that a picture it
// accepts has planes of exactly its size.
#pragma once

#include "host/host.h"
#include "images/imagereaders.h"

#include <cstdlib>

namespace nardex {

using ImageReader = bool (*)(decodedimage&, const std::uint8_t*, std::size_t);

// Runs the reader; a picture it accepts must have planes of exactly its size. A fatal error
// counts as a refusal.
inline bool fuzzdecode(ImageReader reader, decodedimage& image, const std::uint8_t* data, std::size_t size) {
    try {
        if (!reader(image, data, size)) return false;
    } catch (const FatalError&) {
        return false;
    }
    const std::size_t pixels = static_cast<std::size_t>(image.width) * image.height;
    if (pixels == 0 || (image.index.empty() && image.rgb.empty())) std::abort();
    if (!image.index.empty() && image.index.size() != pixels) std::abort();
    if (!image.rgb.empty() && image.rgb.size() != 3 * pixels) std::abort();
    if (!image.alpha.empty() && image.alpha.size() != pixels) std::abort();
    return true;
}

inline int fuzzreader(ImageReader reader, const std::uint8_t* data, std::size_t size) {
    decodedimage image;
    fuzzdecode(reader, image, data, size);
    return 0;
}

} // namespace nardex
