// Releasing an image buffer's planes, and the colours of an indexed picture.
#include "images/imagebuf.h"

namespace nardex {

void freeimage(imagebuf& image) {
    image.rgb = Buffer();
    image.index = Buffer();
    image.alpha = Buffer();
}

Buffer palettergb(const Buffer& index, const Palette& palette) {
    Buffer rgb(index.size() * 3);
    for (std::size_t i = 0; i < index.size(); ++i) {
        const std::uint8_t* slot = &palette[std::size_t(index[i]) * 4];
        rgb[i * 3] = slot[0], rgb[i * 3 + 1] = slot[1], rgb[i * 3 + 2] = slot[2];
    }
    return rgb;
}

Buffer palettealpha(const Buffer& index, const Palette& palette, bool& translucent) {
    Buffer alpha(index.size());
    translucent = false;
    for (std::size_t i = 0; i < index.size(); ++i) {
        alpha[i] = palette[std::size_t(index[i]) * 4 + 3];
        translucent = translucent || alpha[i] < 255;
    }
    return alpha;
}

} // namespace nardex
