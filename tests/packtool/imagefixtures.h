// Small image files built in code for the reader and SHPI building tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace nardex::test {

using Bytes = std::vector<std::uint8_t>;

inline void putle(std::string& s, std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}
inline void putbe(std::string& s, std::uint32_t v, int n) {
    for (int i = n - 1; i >= 0; --i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A BMP with the given information header size (12, 40 or 64). `pixels` run top-down: indices
// for 8 bits, red-green-blue for 24 bits; `palette` holds red, green, blue per entry.
struct BmpSpec {
    int infosize = 40;
    int bits = 24;
    int width = 1;
    int height = 1;
    int colours = 0; // colours-used field (40/64)
    int compression = 0;
    bool topdown = false; // negative height
    Bytes pixels;
    Bytes palette;
};

inline std::string bmpfile(const BmpSpec& b) {
    const int entry = b.infosize == 12 ? 3 : 4;
    const int entries = b.bits == 8 ? (b.infosize == 12 ? 256 : (b.colours ? b.colours : 256)) : 0;
    const int rowbytes = b.width * b.bits / 8;
    const int stride = (rowbytes + 3) & ~3;
    const std::uint32_t offset = 14 + b.infosize + entries * entry;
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
        putle(s, b.compression, 4);
        putle(s, stride * b.height, 4);
        putle(s, 2835, 4);
        putle(s, 2835, 4);
        putle(s, b.colours, 4);
        putle(s, 0, 4);
        s.append(b.infosize - 40, '\0');
    }
    for (int i = 0; i < entries; ++i) {
        const std::size_t at = 3 * static_cast<std::size_t>(i);
        auto c = [&](int k) { return at + k < b.palette.size() ? static_cast<char>(b.palette[at + k]) : '\0'; };
        s += c(2);
        s += c(1);
        s += c(0);
        if (entry == 4) s += '\0';
    }
    for (int y = b.height - 1; y >= 0; --y) {
        std::string row;
        for (int x = 0; x < b.width; ++x) {
            if (b.bits == 8) {
                row += static_cast<char>(b.pixels[y * b.width + x]);
            } else {
                const std::size_t at = 3 * (static_cast<std::size_t>(y) * b.width + x);
                row += static_cast<char>(b.pixels[at + 2]);
                row += static_cast<char>(b.pixels[at + 1]);
                row += static_cast<char>(b.pixels[at]);
            }
        }
        row.resize(stride, '\0');
        s += row;
    }
    return s;
}

inline const std::uint8_t* filedata(const std::string& s) {
    return reinterpret_cast<const std::uint8_t*>(s.data());
}

} // namespace nardex::test
