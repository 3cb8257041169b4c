// The PL reader: an 8-bit picture with a 4-byte-entry palette, rows stored bottom-up.
#include "host/bytes.h"
#include "images/imagereaders.h"

#include <algorithm>

namespace nardex {

namespace {

constexpr std::size_t pelcount = 50;
constexpr std::size_t pelpalette = 54;

} // namespace

bool decodepel(decodedimage& image, const std::uint8_t* data, std::size_t size) {
    image.formattag = "PEL";
    const ByteReader in{data, size};
    if (!in.has(0, pelpalette)) return false;
    const long width = in.le16(18);
    const long height = in.le16(22);
    const std::size_t count = in.u8(pelcount) ? in.u8(pelcount) : 256;
    const std::size_t offset = pelpalette + 4 * count;
    if (width <= 0 || height <= 0 || width > maxpictureside || height > maxpictureside) return false;
    if (!in.has(offset, static_cast<std::size_t>(width) * height)) return false;
    if (!allocimage(image, planeindex, width, height)) return false;
    for (int i = 0; i < 256; ++i) {
        const std::size_t at = pelpalette + 4 * static_cast<std::size_t>(i);
        setpalette(image.palette, i, in.u8(at + 2), in.u8(at + 1), in.u8(at), 255);
    }
    for (long y = 0; y < height; ++y) {
        const std::uint8_t* src = data + offset + static_cast<std::size_t>(height - 1 - y) * width;
        std::copy(src, src + width, image.index.begin() + y * width);
    }
    return true;
}

} // namespace nardex
