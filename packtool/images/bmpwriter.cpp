// The BMP writer: an uncompressed bottom-up bitmap, 8-bit with a 256-entry palette when the
// picture is indexed, 24-bit otherwise. The alpha plane is not written.
#include "images/imagewriter.h"
#include "host/bytes.h"

#include <algorithm>

namespace nardex {

namespace {
constexpr std::uint32_t headersize = 14 + 40;
}

std::optional<Buffer> encodebmp(const imagebuf& image) {
    if (!planesok(image)) return std::nullopt;
    const bool indexed = !image.index.empty();
    const std::size_t width = std::size_t(std::max(image.width, 0)), height = std::size_t(std::max(image.height, 0));
    const std::size_t rowbytes = indexed ? width : width * 3;
    const std::size_t padding = (4 - rowbytes % 4) % 4;
    const std::uint32_t palettebytes = indexed ? 256 * 4 : 0;
    const std::size_t filesize = headersize + palettebytes + (rowbytes + padding) * height;

    Buffer out;
    out.reserve(filesize);
    ByteWriter(out)
        .bytes("BM")
        .le32(filesize)
        .le32(0) // two reserved words
        .le32(headersize + palettebytes)
        .le32(40)
        .le32(width)
        .le32(height) // positive: rows bottom-up
        .le16(1)
        .le16(indexed ? 8 : 24)
        .zeros(16) // compression, image size, resolutions
        .le32(indexed ? 256 : 0)
        .le32(0);
    if (indexed) {
        for (std::size_t i = 0; i < 256; ++i) {
            const std::uint8_t* slot = &image.palette[i * 4];
            out.insert(out.end(), {slot[2], slot[1], slot[0], 0});
        }
    }
    const Buffer& plane = indexed ? image.index : image.rgb;
    for (std::size_t y = height; y-- > 0;) {
        const std::size_t start = y * rowbytes;
        if (indexed) {
            out.insert(out.end(), plane.begin() + std::ptrdiff_t(start),
                       plane.begin() + std::ptrdiff_t(start + rowbytes));
        } else {
            for (std::size_t x = start; x < start + rowbytes; x += 3)
                out.insert(out.end(), {plane[x + 2], plane[x + 1], plane[x]});
        }
        out.insert(out.end(), padding, 0);
    }
    return out;
}

} // namespace nardex
