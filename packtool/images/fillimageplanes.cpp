// Completing a decoded picture for SHPI building: index and alpha planes for every picture,
// truecolour pictures reduced to 255 colours by the octree quantizer.
#include "host/host.h"
#include "images/imagereaders.h"
#include "images/quantizer.h"

#include <algorithm>

namespace nardex {

bool fillimageplanes(decodedimage& image) {
    const std::size_t pixels = static_cast<std::size_t>(image.width) * image.height;
    if (image.kind == ImageKind::indexed) {
        image.rgb = palettergb(image.index, image.palette);
        bool translucent = false;
        image.alpha = palettealpha(image.index, image.palette, translucent);
        return true;
    }
    if (image.kind != ImageKind::truecolour) return false;
    if (!image.index.empty()) return true;
    if (image.alpha.empty()) image.alpha.assign(pixels, 255);
    image.index.assign(pixels, 0);
    std::uint8_t colours[768] = {};
    if (!dl1quant(image.rgb.data(), image.index.data(), image.width, image.height, 255, true, colours))
        fatalerror("dl1quant failed");
    for (auto& index : image.index) ++index;
    setpalette(image.palette, 0, 0, 0, 0, 0);
    for (int i = 1; i < 256; ++i)
        setpalette(image.palette, i, colours[i - 1], colours[256 + i - 1], colours[512 + i - 1], 255);
    return true;
}

} // namespace nardex
