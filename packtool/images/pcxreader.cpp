// The PCX reader: 8-bit single-plane pictures, run-length encoded or raw, with the 256-colour
// palette at the end of the file.
#include "host/host.h"
#include "host/bytes.h"
#include "images/imagereaders.h"

namespace nardex {

namespace {

constexpr std::size_t pcxheader = 128;
constexpr std::size_t pcxpalette = 769; // the 0x0C marker and 256 entries of red, green, blue

} // namespace

bool decodepcx(decodedimage& image, const std::uint8_t* data, std::size_t size) {
    image.formattag = "PCX";
    const ByteReader in{data, size};
    if (size < pcxheader + pcxpalette) return false;
    const bool encoded = in.u8(2) != 0;
    const unsigned depth = in.u8(3);
    const unsigned planes = in.u8(65);
    const std::size_t bytesperline = in.le16(66);
    const long width = static_cast<long>(in.le16(8)) + 1;
    const long height = static_cast<long>(in.le16(10)) + 1;
    if (depth != 8 || planes != 1 || bytesperline < static_cast<std::size_t>(width)) return false;
    const std::size_t palettepos = size - pcxpalette;
    if (in.u8(palettepos) != 0x0C) {
        printmsg("** unsupported PCX format! **\n");
        return false;
    }
    // Every row must come from the data: a run of two bytes gives at most 63 pixels, a plain byte
    // one, so a picture that this many bytes cannot fill is refused before it is allocated.
    const std::size_t rowleast = encoded ? (2 * bytesperline + 62) / 63 : bytesperline;
    if (rowleast * static_cast<std::size_t>(height) > palettepos - pcxheader) return false;
    if (!allocimage(image, planeindex, width, height)) return false;
    for (int i = 0; i < 256; ++i) {
        const std::size_t at = palettepos + 1 + 3 * static_cast<std::size_t>(i);
        setpalette(image.palette, i, in.u8(at), in.u8(at + 1), in.u8(at + 2), 255);
    }
    // Each row holds bytes-per-line bytes, of which the first `width` are pixels; a run never
    // continues into the next row.
    std::size_t pos = pcxheader;
    for (long y = 0; y < height; ++y) {
        std::uint8_t* row = image.index.data() + y * width;
        std::size_t x = 0;
        while (x < bytesperline) {
            if (pos >= palettepos) return false;
            unsigned value = data[pos++];
            std::size_t count = 1;
            if (encoded && value >= 0xC0) {
                if (pos >= palettepos) return false;
                count = value & 0x3F;
                value = data[pos++];
            }
            for (std::size_t i = 0; i < count && x < bytesperline; ++i, ++x)
                if (x < static_cast<std::size_t>(width)) row[x] = static_cast<std::uint8_t>(value);
        }
    }
    return true;
}

} // namespace nardex
