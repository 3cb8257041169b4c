// The BMP reader: uncompressed 8-bit and 24-bit bitmaps with the 12-, 40- and 64-byte
// information headers, stored bottom-up. Asked for every form, it also takes 1-, 4-, 16- and
// 32-bit bitmaps (16- and 32-bit with their usual layouts or bit field masks of up to 8 bits a
// colour), top-down ones and the longer information headers of later systems. A colour of fewer
// than 8 bits fills the top of its byte (5 bits v give 8v); the alpha or spare bits are not read.
#include "host/bytes.h"
#include "images/imagereaders.h"

#include <algorithm>
#include <bit>

namespace nardex {

namespace {

// Field offsets of the file and information headers.
constexpr std::size_t bmpdataoffset = 10;
constexpr std::size_t bmpinfosize = 14;
constexpr std::size_t bmpfileheader = 14;
constexpr std::size_t bmpcompression = 30;
constexpr std::size_t bmpmasks = 54; // red, green, blue: inside a longer header, or right after a 40-byte one

// Compression field values.
constexpr std::uint32_t bmpplain = 0, bmprle8 = 1, bmprle4 = 2, bmpbitfields = 3;

bool refuse(decodedimage& image, const char* why) {
    image.refusal = why;
    return false;
}

// The information header sizes each form takes.
bool knownheader(std::uint32_t infosize, bool every) {
    if (infosize == 40 || infosize == 64) return true;
    return every && (infosize == 52 || infosize == 56 || infosize == 108 || infosize == 124);
}

bool depthread(unsigned bits, bool every) {
    if (bits == 8 || bits == 24) return true;
    return every && (bits == 1 || bits == 4 || bits == 16 || bits == 32);
}

// One colour of a 16- or 32-bit pixel: its bits are (pixel & mask) >> shift, moved up by `up`
// to the top of the byte.
struct Channel {
    std::uint32_t mask = 0;
    int shift = 0;
    int up = 0;
    std::uint8_t of(std::uint32_t pixel) const { return static_cast<std::uint8_t>(((pixel & mask) >> shift) << up); }
};

// False for a mask that is empty, not one run of bits, or wider than 8 bits.
bool makechannel(std::uint32_t mask, Channel& channel) {
    if (mask == 0) return false;
    const int shift = std::countr_zero(mask);
    const int width = std::countr_one(mask >> shift);
    if (width > 8 || (mask >> shift) >> width != 0) return false;
    channel = {mask, shift, 8 - width};
    return true;
}

struct ChannelMasks {
    Channel red, green, blue;
};

// One row of 1- or 4-bit indices, the first pixel in the high bits of a byte.
void unpackrow(const std::uint8_t* src, unsigned bits, long width, std::uint8_t* dst) {
    const unsigned perbyte = 8 / bits;
    const unsigned mask = (1u << bits) - 1;
    for (long x = 0; x < width; ++x) {
        const unsigned shift = 8 - bits * (static_cast<unsigned>(x) % perbyte + 1);
        dst[x] = static_cast<std::uint8_t>(src[x / perbyte] >> shift & mask);
    }
}

// One row of 24-bit pixels (blue, green, red) to red, green and blue.
void bgrrow(const std::uint8_t* src, long width, std::uint8_t* dst) {
    for (long x = 0; x < width; ++x, src += 3, dst += 3) {
        dst[0] = src[2];
        dst[1] = src[1];
        dst[2] = src[0];
    }
}

// One row of little-endian 16- or 32-bit pixels to red, green and blue.
void maskedrow(const std::uint8_t* src, unsigned bits, const ChannelMasks& masks, long width, std::uint8_t* dst) {
    const ByteReader row{src, static_cast<std::size_t>(width) * (bits / 8)};
    for (long x = 0; x < width; ++x, dst += 3) {
        const std::size_t at = static_cast<std::size_t>(x) * (bits / 8);
        const std::uint32_t pixel = bits == 16 ? row.le16(at) : row.le32(at);
        dst[0] = masks.red.of(pixel);
        dst[1] = masks.green.of(pixel);
        dst[2] = masks.blue.of(pixel);
    }
}

} // namespace

bool decodebmp(decodedimage& image, const std::uint8_t* data, std::size_t size) {
    return decodebmp(image, data, size, BmpForms::packtool);
}

bool decodebmp(decodedimage& image, const std::uint8_t* data, std::size_t size, BmpForms forms) {
    image.formattag = "BMP";
    const bool every = forms == BmpForms::every;
    const ByteReader in{data, size};
    if (!in.has(0, bmpfileheader + 4)) return refuse(image, "the bitmap is cut short");
    const std::uint32_t infosize = in.le32(bmpinfosize);
    long width, height;
    unsigned bits, colours, entrysize;
    bool topdown = false;
    std::uint32_t compression = bmpplain;
    if (infosize == 12) {
        if (!in.has(bmpfileheader, 12)) return refuse(image, "the bitmap is cut short");
        if (in.le16(22) != 1) return refuse(image, "the bitmap has more than one plane");
        width = in.le16(18);
        height = in.le16(20);
        bits = in.le16(24);
        colours = 0; // the whole palette its depth holds
        entrysize = 3;
    } else if (knownheader(infosize, every)) {
        if (!in.has(bmpfileheader, infosize)) return refuse(image, "the bitmap is cut short");
        compression = in.le32(bmpcompression);
        if (compression == bmprle8 || compression == bmprle4)
            return refuse(image, "run-length compressed bitmaps are not read");
        if (compression != bmpplain && !(every && compression == bmpbitfields && infosize != 64))
            return refuse(image, "compressed bitmaps are not read");
        const auto w = static_cast<std::int32_t>(in.le32(18));
        const auto h = static_cast<std::int32_t>(in.le32(22));
        // Top-down bitmaps (negative height) are read only when every form is asked for.
        topdown = every && h < 0;
        width = w;
        height = topdown ? -static_cast<long>(h) : h;
        if (width <= 0 || height <= 0) return refuse(image, "the bitmap has no pixels");
        bits = in.le16(28);
        colours = in.le16(46);
        entrysize = 4;
    } else {
        return refuse(image, "unknown bitmap header");
    }
    if (!depthread(bits, every)) return refuse(image, "bitmaps of this colour depth are not read");
    const unsigned most = 1u << std::min(bits, 8u);
    if (colours == 0 || colours > most) colours = most;
    std::size_t pos = bmpfileheader + infosize;
    ChannelMasks masks;
    if (bits == 16 || bits == 32) {
        // Without masks: 5 bits a colour in 16 bits, a byte each below a spare one in 32.
        std::uint32_t red = bits == 16 ? 0x7C00 : 0xFF0000, green = bits == 16 ? 0x3E0 : 0xFF00,
                      blue = bits == 16 ? 0x1F : 0xFF;
        if (compression == bmpbitfields) {
            if (infosize == 40) pos += 12;
            if (!in.has(bmpmasks, 12)) return refuse(image, "the bitmap is cut short");
            red = in.le32(bmpmasks);
            green = in.le32(bmpmasks + 4);
            blue = in.le32(bmpmasks + 8);
        }
        if (!makechannel(red, masks.red) || !makechannel(green, masks.green) || !makechannel(blue, masks.blue))
            return refuse(image, "bit field masks of more than 8 bits a colour are not read");
    } else if (compression == bmpbitfields) {
        return refuse(image, "bit field masks are read only for 16- and 32-bit bitmaps");
    }
    const bool indexed = bits <= 8;
    if (indexed) {
        for (int i = 0; i < 256; ++i) setpalette(image.palette, i, 0, 0, 0, 255);
        if (!in.has(pos, static_cast<std::size_t>(colours) * entrysize))
            return refuse(image, "the bitmap is cut short");
        for (unsigned i = 0; i < colours; ++i, pos += entrysize)
            setpalette(image.palette, static_cast<int>(i), in.u8(pos + 2), in.u8(pos + 1), in.u8(pos), 255);
    }
    const std::uint32_t offset = in.le32(bmpdataoffset);
    if (offset < pos) return refuse(image, "the bitmap's pixels overlap its header");
    if (width > maxpictureside || height > maxpictureside) return refuse(image, "the bitmap is too large");
    const std::size_t rowbytes = (static_cast<std::size_t>(width) * bits + 7) / 8;
    const std::size_t stride = std::size_t(round4(rowbytes));
    // Every row must be there; the last row's padding may be missing.
    if (!in.has(offset, stride * static_cast<std::size_t>(height - 1) + rowbytes))
        return refuse(image, "the bitmap is cut short");
    if (!allocimage(image, indexed ? planeindex : planergb, width, height))
        return refuse(image, "the bitmap is too large");
    for (long y = 0; y < height; ++y) {
        const std::uint8_t* src = data + offset + stride * static_cast<std::size_t>(topdown ? y : height - 1 - y);
        if (bits == 8)
            std::copy(src, src + rowbytes, image.index.begin() + y * width);
        else if (indexed)
            unpackrow(src, bits, width, image.index.data() + y * width);
        else if (bits == 24)
            bgrrow(src, width, image.rgb.data() + static_cast<std::size_t>(y) * width * 3);
        else
            maskedrow(src, bits, masks, width, image.rgb.data() + static_cast<std::size_t>(y) * width * 3);
    }
    return true;
}

bool decodebmpfile(decodedimage& image, const std::uint8_t* data, std::size_t size) {
    startdecode(image);
    const bool bitmap = ByteReader{data, size}.matches(0, bmpsignature);
    return finishdecode(image,
                        bitmap ? decodebmp(image, data, size, BmpForms::every) : refuse(image, "not a BMP file"));
}

} // namespace nardex
