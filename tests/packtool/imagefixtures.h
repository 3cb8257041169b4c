// Small image files built in code for the reader and SHPI building tests.
#pragma once

#include <bit>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace nardex::test {

using Bytes = std::vector<std::uint8_t>;

inline void putle(std::string& s, std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}
inline void putbe(std::string& s, std::uint32_t v, int n) {
    for (int i = n - 1; i >= 0; --i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A BMP with the given information header size (12, 40, 52, 56, 64, 108 or 124). `pixels` run
// top-down: indices for 1, 4 and 8 bits, red-green-blue for 16, 24 and 32 bits; `palette` holds
// red, green, blue per entry (2, 16 or 256 entries, or `colours`). A 16- or 32-bit pixel holds
// each colour's top bits under its mask (`masks`, else 5:5:5 or a byte each) and `spare` in the
// bits of no mask; masks are written with compression 3, after a 40-byte header or inside a
// longer one.
struct BmpSpec {
    // The fields in this order (so `masks` and `spare`, set by name, need no place in a list).
    BmpSpec(int infosize_ = 40, int bits_ = 24, int width_ = 1, int height_ = 1, int colours_ = 0, int compression_ = 0,
            bool topdown_ = false, Bytes pixels_ = {}, Bytes palette_ = {})
        : infosize(infosize_), bits(bits_), width(width_), height(height_), colours(colours_),
          compression(compression_), topdown(topdown_), pixels(std::move(pixels_)), palette(std::move(palette_)) {}

    int infosize;
    int bits;
    int width;
    int height;
    int colours; // colours-used field (40 and longer)
    int compression;
    bool topdown; // negative height, rows stored top first
    Bytes pixels;
    Bytes palette;
    std::vector<std::uint32_t> masks; // red, green, blue
    std::uint32_t spare = 0;
};

inline std::uint32_t bmppixel(const BmpSpec& b, const std::uint8_t* rgb) {
    const std::vector<std::uint32_t> usual = b.bits == 16 ? std::vector<std::uint32_t>{0x7C00, 0x3E0, 0x1F}
                                                          : std::vector<std::uint32_t>{0xFF0000, 0xFF00, 0xFF};
    const std::vector<std::uint32_t>& masks = b.masks.empty() ? usual : b.masks;
    std::uint64_t v = 0, all = 0;
    for (int c = 0; c < 3; ++c) {
        const std::uint64_t mask = masks[c];
        const int shift = std::countr_zero(mask), width = std::countr_one(mask >> shift);
        const std::uint64_t top = width <= 8 ? rgb[c] >> (8 - width) : std::uint64_t(rgb[c]) << (width - 8);
        v |= top << shift & mask;
        all |= mask;
    }
    return static_cast<std::uint32_t>(v | (b.spare & ~all));
}

inline std::string bmpfile(const BmpSpec& b) {
    const int entry = b.infosize == 12 ? 3 : 4;
    const int most = b.bits <= 8 ? 1 << b.bits : 0;
    const int entries = b.bits <= 8 ? (b.infosize == 12 ? most : (b.colours ? b.colours : most)) : 0;
    const bool masksafter = !b.masks.empty() && b.infosize == 40;
    const int rowbytes = (b.width * b.bits + 7) / 8;
    const int stride = (rowbytes + 3) & ~3;
    const std::uint32_t offset = 14 + b.infosize + (masksafter ? 12 : 0) + entries * entry;
    std::string s = "BM";
    putle(s, offset + stride * b.height, 4);
    putle(s, 0, 4);
    putle(s, offset, 4);
    putle(s, b.infosize, 4);
    if (b.infosize == 12) {
        putle(s, b.width, 2);
        putle(s, b.height, 2);
        putle(s, 1, 2);
        putle(s, b.bits, 2);
    } else {
        putle(s, b.width, 4);
        putle(s, b.topdown ? static_cast<std::uint32_t>(-b.height) : b.height, 4);
        putle(s, 1, 2);
        putle(s, b.bits, 2);
        putle(s, b.masks.empty() ? b.compression : 3, 4);
        putle(s, stride * b.height, 4);
        putle(s, 2835, 4);
        putle(s, 2835, 4);
        putle(s, b.colours, 4);
        putle(s, 0, 4);
        std::string rest;
        for (std::uint32_t m : b.masks) putle(rest, m, 4);
        if (masksafter)
            s += rest;
        else if (b.infosize > 40)
            s += (rest + std::string(b.infosize - 40, '\0')).substr(0, b.infosize - 40);
    }
    for (int i = 0; i < entries; ++i) {
        const std::size_t at = 3 * static_cast<std::size_t>(i);
        auto c = [&](int k) { return at + k < b.palette.size() ? static_cast<char>(b.palette[at + k]) : '\0'; };
        s += c(2);
        s += c(1);
        s += c(0);
        if (entry == 4) s += '\0';
    }
    for (int row = 0; row < b.height; ++row) {
        const int y = b.topdown ? row : b.height - 1 - row;
        std::string line(stride, '\0');
        for (int x = 0; x < b.width; ++x) {
            const std::size_t at = static_cast<std::size_t>(y) * b.width + x;
            if (b.bits <= 8) {
                const int bit = x * b.bits;
                line[bit / 8] = static_cast<char>(line[bit / 8] | b.pixels[at] << (8 - b.bits - bit % 8));
            } else if (b.bits == 24) {
                line[3 * x] = static_cast<char>(b.pixels[3 * at + 2]);
                line[3 * x + 1] = static_cast<char>(b.pixels[3 * at + 1]);
                line[3 * x + 2] = static_cast<char>(b.pixels[3 * at]);
            } else {
                std::string p;
                putle(p, bmppixel(b, &b.pixels[3 * at]), b.bits / 8);
                line.replace(static_cast<std::size_t>(x) * (b.bits / 8), p.size(), p);
            }
        }
        s += line;
    }
    return s;
}

// An IFF chunk: its id, its length, its data and a pad byte after an odd length.
inline std::string ilbmchunk(const char* id, const std::string& data) {
    std::string s = id;
    putbe(s, static_cast<std::uint32_t>(data.size()), 4);
    s += data;
    if (data.size() & 1) s += '\0';
    return s;
}

// The ILBM header chunk; the page is the picture's size.
inline std::string ilbmbmhd(int width, int height, int planes, int compression, int masking = 0) {
    std::string s;
    putbe(s, width, 2);
    putbe(s, height, 2);
    putbe(s, 0, 4);
    s += static_cast<char>(planes);
    s += static_cast<char>(masking);
    s += static_cast<char>(compression);
    s += '\0';
    putbe(s, 0, 2);
    s += "\x0a\x0b";
    putbe(s, width, 2);
    putbe(s, height, 2);
    return ilbmchunk("BMHD", s);
}

// An ILBM file of the given chunks.
inline std::string ilbmform(const std::string& chunks) {
    std::string s = "FORM";
    putbe(s, static_cast<std::uint32_t>(chunks.size() + 4), 4);
    return s + "ILBM" + chunks;
}

// The 128-byte PCX header, version 5.
inline std::string pcxheader(int width, int height, int bytesperline, bool encoded = true, int planes = 1,
                             int depth = 8) {
    std::string s = "\x0a\x05";
    s += static_cast<char>(encoded ? 1 : 0);
    s += static_cast<char>(depth);
    putle(s, 0, 4);
    putle(s, width - 1, 2);
    putle(s, height - 1, 2);
    s.resize(65, '\0');
    s += static_cast<char>(planes);
    putle(s, bytesperline, 2);
    s.resize(128, '\0');
    return s;
}

// The 54-byte PL header; a count of 0 stands for 256 palette entries.
inline std::string pelheader(int width, int height, int count) {
    std::string s = "PL";
    s.resize(18, '\0');
    putle(s, width, 2);
    putle(s, 0, 2);
    putle(s, height, 2);
    s.resize(50, '\0');
    s += static_cast<char>(count);
    s.resize(54, '\0');
    return s;
}

inline const std::uint8_t* filedata(const std::string& s) {
    return reinterpret_cast<const std::uint8_t*>(s.data());
}

} // namespace nardex::test
