// Completing a decoded picture for SHPI building: index and alpha planes for every picture,
// truecolour pictures reduced to 255 colours by the octree quantizer.
#include "host/host.h"
#include "images/imagereaders.h"
#include "images/quantizer.h"

#include <algorithm>

namespace nardex {

bool fillimageplanes(Decodedimage& image) {
    const std::size_t pixels = static_cast<std::size_t>(image.width) * image.height;
    if (image.kind == ImageKind::indexed) {
        image.rgb.resize(pixels * 3);
        for (std::size_t i = 0; i < pixels; ++i)
            for (int c = 0; c < 3; ++c) image.rgb[3 * i + c] = image.palette[4 * image.indices[i] + c];
        image.alpha.assign(pixels, 255);
        bool translucent = false;
        for (int i = 0; i < 256; ++i) translucent = translucent || image.palette[4 * i + 3] < 255;
        if (translucent)
            for (std::size_t i = 0; i < pixels; ++i) image.alpha[i] = image.palette[4 * image.indices[i] + 3];
        return true;
    }
    if (image.kind != ImageKind::truecolour) return false;
    if (!image.indices.empty()) return true;
    if (image.alpha.empty()) image.alpha.assign(pixels, 255);
    image.indices.assign(pixels, 0);
    std::uint8_t colours[768] = {};
    if (!dl1quant(image.rgb.data(), image.indices.data(), image.width, image.height, 255, true, colours))
        fatalerror("dl1quant failed");
    for (auto& index : image.indices) ++index;
    setpalette(image.palette, 0, 0, 0, 0, 0);
    for (int i = 1; i < 256; ++i)
        setpalette(image.palette, i, colours[i - 1], colours[256 + i - 1], colours[512 + i - 1], 255);
    return true;
}

} // namespace nardex
