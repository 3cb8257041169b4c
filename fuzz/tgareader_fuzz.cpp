// TGA files reach the kit exporter from the converter and could be anything: decoding must never
// read out of bounds, and what it gives must be exactly the rows the bitmap module takes.
#include "gameformats/tgadecode.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const lw::Result<lw::tga::TgaImage> decoded = lw::tga::decode({data, size});
    if (decoded) {
        const lw::tga::TgaImage& image = *decoded;
        const std::size_t bytes = image.bitmapDepth == 32 ? 4 : image.bitmapDepth / 8;
        const std::size_t stride = (std::size_t(image.width) * bytes + 3) / 4 * 4;
        if (image.pixels.size() != stride * std::size_t(image.height)) std::abort();
    } else if (decoded.error().empty()) {
        std::abort();
    }
    return 0;
}
