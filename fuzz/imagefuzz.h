// Shared body of the image reader fuzz targets: run one reader and check that a picture it
// accepts has planes of exactly its size.
#pragma once

#include "host/host.h"
#include "images/imagereaders.h"

#include <cstdlib>

namespace nardex {

inline int fuzzreader(bool (*reader)(decodedimage&, const std::uint8_t*, std::size_t), const std::uint8_t* data,
                      std::size_t size) {
    decodedimage image;
    bool ok = false;
    try {
        ok = reader(image, data, size);
    } catch (const FatalError&) {
        return 0;
    }
    if (!ok) return 0;
    const std::size_t pixels = static_cast<std::size_t>(image.width) * image.height;
    if (pixels == 0 || (image.index.empty() && image.rgb.empty())) std::abort();
    if (!image.index.empty() && image.index.size() != pixels) std::abort();
    if (!image.rgb.empty() && image.rgb.size() != 3 * pixels) std::abort();
    if (!image.alpha.empty() && image.alpha.size() != pixels) std::abort();
    return 0;
}

} // namespace nardex
