// Writes the 18-byte TGA header and the bottom-up BGR rows.
#include "gameformats/tga.h"

namespace kittools {

Bytes makeTga24(const RgbaImage& picture) {
    Bytes out(tgaheadersize + std::size_t(picture.width) * picture.height * 3, 0);
    out[2] = 2; // uncompressed true colour
    ByteWriter(out, 12).le16(std::uint32_t(picture.width)).le16(std::uint32_t(picture.height));
    out[16] = 24;
    std::size_t at = tgaheadersize;
    for (int y = picture.height - 1; y >= 0; --y)
        for (int x = 0; x < picture.width; ++x) {
            const std::uint8_t* p = &picture.pixels[(std::size_t(y) * picture.width + x) * 4];
            out[at++] = p[2];
            out[at++] = p[1];
            out[at++] = p[0];
        }
    return out;
}

} // namespace kittools
