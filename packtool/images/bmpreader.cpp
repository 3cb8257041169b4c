// The BMP reader: uncompressed 8-bit and 24-bit bitmaps with the 12-, 40- and 64-byte
// information headers, stored bottom-up.
#include "host/bytes.h"
#include "images/imagereaders.h"

#include <algorithm>

namespace nardex {

namespace {

// Field offsets of the file and information headers.
constexpr std::size_t bmpdataoffset = 10;
constexpr std::size_t bmpinfosize = 14;
constexpr std::size_t bmpfileheader = 14;

} // namespace

bool decodebmp(decodedimage& image, const std::uint8_t* data, std::size_t size) {
    image.formattag = "BMP";
    const ByteReader in{data, size};
    if (!in.has(0, bmpfileheader + 4)) return false;
    const std::uint32_t infosize = in.le32(bmpinfosize);
    long width, height;
    unsigned bits, colours, entrysize;
    if (infosize == 12) {
        if (!in.has(bmpfileheader, 12) || in.le16(22) != 1) return false;
        width = in.le16(18);
        height = in.le16(20);
        bits = in.le16(24);
        colours = 256;
        entrysize = 3;
    } else if (infosize == 40 || infosize == 64) {
        if (!in.has(bmpfileheader, infosize) || in.le32(30) != 0) return false;
        const auto w = static_cast<std::int32_t>(in.le32(18));
        const auto h = static_cast<std::int32_t>(in.le32(22));
        // Top-down bitmaps (negative height) are not handled.
        if (w <= 0 || h <= 0) return false;
        width = w;
        height = h;
        bits = in.le16(28);
        colours = in.le16(46);
        if (colours == 0 || colours > 256) colours = 256;
        entrysize = 4;
    } else {
        return false;
    }
    if (bits != 8 && bits != 24) return false;
    std::size_t pos = bmpfileheader + infosize;
    if (bits == 8) {
        for (int i = 0; i < 256; ++i) setpalette(image.palette, i, 0, 0, 0, 255);
        if (!in.has(pos, static_cast<std::size_t>(colours) * entrysize)) return false;
        for (unsigned i = 0; i < colours; ++i, pos += entrysize)
            setpalette(image.palette, static_cast<int>(i), in.u8(pos + 2), in.u8(pos + 1), in.u8(pos), 255);
    }
    const std::uint32_t offset = in.le32(bmpdataoffset);
    if (offset < pos) return false;
    if (width > maxpictureside || height > maxpictureside) return false;
    const std::size_t rowbytes = static_cast<std::size_t>(width) * (bits / 8);
    const std::size_t stride = std::size_t(round4(rowbytes));
    // Every row must be there; the last row's padding may be missing.
    if (!in.has(offset, stride * static_cast<std::size_t>(height - 1) + rowbytes)) return false;
    if (!allocimage(image, bits == 8 ? planeindex : planergb, width, height)) return false;
    for (long y = 0; y < height; ++y) {
        const std::uint8_t* src = data + offset + stride * static_cast<std::size_t>(height - 1 - y);
        if (bits == 8) {
            std::copy(src, src + rowbytes, image.index.begin() + y * width);
        } else {
            std::uint8_t* dst = image.rgb.data() + static_cast<std::size_t>(y) * rowbytes;
            for (long x = 0; x < width; ++x, src += 3, dst += 3) {
                dst[0] = src[2];
                dst[1] = src[1];
                dst[2] = src[0];
            }
        }
    }
    return true;
}

} // namespace nardex
