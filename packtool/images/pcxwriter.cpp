// The PCX writer: version 5, one 8-bit plane run-length encoded row by row, and the 256-colour
// palette after the 0x0C marker.
#include "images/imagewriter.h"
#include "host/bytes.h"

namespace nardex {

namespace {

// Runs of three or more equal indices, at most 63 long; a lone index of 0xC0 or more is escaped.
void encoderow(const std::uint8_t* row, std::size_t width, Buffer& out) {
    std::size_t x = 0;
    while (x < width) {
        const std::uint8_t v = row[x];
        if (x + 3 <= width && row[x + 1] == v && row[x + 2] == v) {
            std::size_t run = 3;
            while (run < 63 && x + run < width && row[x + run] == v) ++run;
            out.insert(out.end(), {std::uint8_t(0xC0 | run), v});
            x += run;
        } else {
            if (v >= 0xC0) out.push_back(0xC1);
            out.push_back(v);
            ++x;
        }
    }
}

} // namespace

std::optional<Buffer> encodepcx(const imagebuf& image) {
    if (!planesok(image) || image.width > 0xFFFF || image.height > 0xFFFF) return std::nullopt;
    Palette palette = image.palette;
    const Buffer indices = indicesforwrite(image, palette);
    const auto width = std::uint32_t(image.width), height = std::uint32_t(image.height);

    Buffer out{10, 5, 1, 8};
    ByteWriter(out)
        .le16(0)
        .le16(0)
        .le16((width - 1) & 0xFFFF) // an empty picture gives 0xFFFF
        .le16((height - 1) & 0xFFFF)
        .le16(width) // resolutions as the picture's size
        .le16(height)
        .zeros(48)   // 16-colour palette
        .u8(0)       // reserved
        .u8(1)       // one plane
        .le16(width) // bytes per line, not rounded to even
        .le16(2)     // palette info
        .zeros(58);
    for (std::size_t y = 0; y < height; ++y) encoderow(indices.data() + y * width, width, out);
    out.push_back(0x0C);
    for (std::size_t i = 0; i < 256; ++i)
        out.insert(out.end(), {palette[i * 4], palette[i * 4 + 1], palette[i * 4 + 2]});
    return out;
}

} // namespace nardex
