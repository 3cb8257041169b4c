// SHPI record header reading and the pixel type decoders and encoders. Every decoder is bounded
// by the bytes it is given: what a short record lacks decodes as zero.
#include "shpi/shpirecord.h"

#include <algorithm>

namespace nardex {

namespace {

constexpr PixelFormatInfo pixelformats[] = {
    {shpitype::indexed4, 4, true, ""},         {shpitype::indexed8other, 8, true, ""},
    {shpitype::indexed8, 8, true, ""},         {shpitype::indexed8bgra, 8, true, ""},
    {shpitype::rgba16, 16, false, "16b RGBA"}, {shpitype::rgb15, 16, false, "15b RGB"},
    {shpitype::rgba15, 16, false, "15b RGBA"}, {shpitype::rgb24, 24, false, "24b RGB"},
    {shpitype::bgra32, 32, false, "32b BGRA"},
};

bool sizeok(std::int32_t width, std::int32_t height) {
    return width >= 0 && height >= 0 && std::int64_t(width) * height <= maxpixels;
}

// One truecolour pixel type: reads or writes one stored pixel as red, green, blue, alpha.
struct Rgba {
    std::uint8_t r, g, b, a;
};

Rgba readpixel(std::uint8_t type, const std::uint8_t* p) {
    const unsigned v = ByteReader(p, 2).le16(0);
    switch (type) {
    case shpitype::rgba16:
        return {std::uint8_t((v >> 8 & 15) * 16), std::uint8_t((v >> 4 & 15) * 16), std::uint8_t((v & 15) * 16),
                std::uint8_t((v >> 12 & 15) * 16)};
    case shpitype::rgb15: // bit 5 is not part of green
        return {std::uint8_t((v >> 11 & 31) * 8), std::uint8_t((v >> 6 & 31) * 8), std::uint8_t((v & 31) * 8), 255};
    case shpitype::rgba15:
        return {std::uint8_t((v >> 10 & 31) * 8), std::uint8_t((v >> 5 & 31) * 8), std::uint8_t((v & 31) * 8),
                std::uint8_t(v & 0x8000 ? 255 : 0)};
    case shpitype::rgb24: return {p[2], p[1], p[0], 255};
    default: // bgra32
        return {p[2], p[1], p[0], p[3]};
    }
}

void writepixel(std::uint8_t type, Rgba c, std::uint8_t* p) {
    unsigned v = 0;
    switch (type) {
    case shpitype::rgba16:
        v = unsigned(c.a >> 4) << 12 | unsigned(c.r >> 4) << 8 | unsigned(c.g >> 4) << 4 | unsigned(c.b >> 4);
        break;
    case shpitype::rgb15: v = unsigned(c.r >> 3) << 11 | unsigned(c.g >> 3) << 6 | unsigned(c.b >> 3); break;
    case shpitype::rgba15:
        v = (c.a ? 0x8000u : 0u) | unsigned(c.r >> 3) << 10 | unsigned(c.g >> 3) << 5 | unsigned(c.b >> 3);
        break;
    case shpitype::rgb24: p[0] = c.b, p[1] = c.g, p[2] = c.r; return;
    default: // bgra32
        p[0] = c.b, p[1] = c.g, p[2] = c.r, p[3] = c.a;
        return;
    }
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
}

bool hasalpha(std::uint8_t type) {
    return type == shpitype::rgba16 || type == shpitype::bgra32 || type == shpitype::rgba15;
}

std::uint8_t planebyte(const Buffer& plane, std::size_t i) {
    return i < plane.size() ? plane[i] : 0;
}

} // namespace

std::optional<shpiheader> readshpiheader(ByteReader in) {
    if (!in.has(0, shpirec::headersize)) return std::nullopt;
    shpiheader h;
    h.type = std::uint8_t(in.u8(shpirec::type));
    const std::uint32_t attached = in.le24(shpirec::attached);
    h.attached = attached > 0x800000 ? std::int32_t(attached) - 0x1000000 : std::int32_t(attached);
    h.width = std::int32_t(in.le16(shpirec::width));
    h.height = std::int32_t(in.le16(shpirec::height));
    return h;
}

void shpiheader::write(ByteWriter& out) const {
    const std::size_t base = out.pos();
    out.at(base + shpirec::type).u8(type);
    out.at(base + shpirec::attached).le24(attachedfield());
    out.at(base + shpirec::width).le16(std::uint32_t(width));
    out.at(base + shpirec::height).le16(std::uint32_t(height));
}

const PixelFormatInfo* pixelformat(std::uint8_t typebyte) {
    const std::uint8_t type = typebyte & shpitype::typebits;
    for (const auto& row : pixelformats)
        if (row.type == type) return &row;
    return nullptr;
}

std::size_t pixelbytes(const PixelFormatInfo& format, std::int32_t width, std::int32_t height) {
    const std::size_t count = std::size_t(std::max(width, 0)) * std::size_t(std::max(height, 0));
    return format.bitsperpixel == 4 ? (count + 1) / 2 : count * std::size_t(format.bitsperpixel / 8);
}

bool decodepixels(std::uint8_t typebyte, const std::uint8_t* pixels, std::size_t length, std::int32_t width,
                  std::int32_t height, PixelPlanes& out) {
    out = PixelPlanes{};
    const PixelFormatInfo* format = pixelformat(typebyte);
    if (!format || !sizeok(width, height)) return false;
    const std::size_t count = std::size_t(width) * std::size_t(height);
    if (format->indexed) {
        out.index.assign(count, 0);
        if (format->bitsperpixel == 4) { // decode4bit: first pixel in the low nibble
            const std::size_t have = std::min(count, length * 2);
            for (std::size_t i = 0; i < have; ++i) out.index[i] = (pixels[i / 2] >> (i % 2 * 4)) & 15;
        } else {
            std::copy_n(pixels, std::min(count, length), out.index.begin());
        }
        return true;
    }
    const std::size_t step = std::size_t(format->bitsperpixel / 8);
    const std::size_t have = std::min(count, length / step);
    out.rgb.assign(count * 3, 0);
    if (hasalpha(format->type)) out.alpha.assign(count, 0);
    for (std::size_t i = 0; i < have; ++i) {
        const Rgba c = readpixel(format->type, pixels + i * step);
        std::uint8_t* d = &out.rgb[i * 3];
        d[0] = c.r, d[1] = c.g, d[2] = c.b;
        if (!out.alpha.empty()) out.alpha[i] = c.a;
    }
    return true;
}

Buffer encodepixels(std::uint8_t typebyte, std::int32_t width, std::int32_t height, const Buffer& index,
                    const Buffer& rgb, const Buffer& alpha) {
    if (!sizeok(width, height)) return {};
    const std::size_t count = std::size_t(width) * std::size_t(height);
    const PixelFormatInfo* format = pixelformat(typebyte);
    if (!format || format->bitsperpixel == 8) {
        Buffer out(count);
        for (std::size_t i = 0; i < count; ++i) out[i] = planebyte(index, i);
        return out;
    }
    Buffer out(pixelbytes(*format, width, height), 0);
    if (format->bitsperpixel == 4) {
        for (std::size_t i = 0; i < count; ++i) out[i / 2] |= std::uint8_t((planebyte(index, i) & 15) << (i % 2 * 4));
        return out;
    }
    const std::size_t step = std::size_t(format->bitsperpixel / 8);
    for (std::size_t i = 0; i < count; ++i) {
        const Rgba c{planebyte(rgb, i * 3), planebyte(rgb, i * 3 + 1), planebyte(rgb, i * 3 + 2),
                     alpha.empty() ? std::uint8_t(255) : planebyte(alpha, i)};
        writepixel(format->type, c, &out[i * step]);
    }
    return out;
}

} // namespace nardex
