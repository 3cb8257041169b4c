// Small builders for hand-assembled compressed streams: byte lists, EA headers, bit strings.
#pragma once

#include "host/files.h"

#include <cstdint>
#include <initializer_list>
#include <string>

namespace nardex::test {

inline Buffer bytes(std::initializer_list<int> values) {
    Buffer b;
    for (int v : values) b.push_back(std::uint8_t(v));
    return b;
}

inline Buffer bytes(const std::string& text) {
    return Buffer(text.begin(), text.end());
}

inline Buffer operator+(Buffer a, const Buffer& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Header without the compressed-size field: id, FB, 24-bit big-endian size.
inline Buffer fbheader(int id, std::uint32_t size) {
    return bytes({id, 0xFB, int(size >> 16) & 0xFF, int(size >> 8) & 0xFF, int(size) & 0xFF});
}

// Packs a string of '0' and '1' (other characters ignored) into bytes, most significant bit
// first, the last byte padded with zero bits.
inline Buffer bits(const std::string& text) {
    Buffer out;
    int used = 0;
    for (char c : text) {
        if (c != '0' && c != '1') continue;
        if (used % 8 == 0) out.push_back(0);
        if (c == '1') out.back() |= std::uint8_t(0x80 >> (used % 8));
        ++used;
    }
    return out;
}

// Distinct-looking bytes, so copies from a wrong distance show.
inline Buffer pattern(std::size_t n) {
    Buffer b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = std::uint8_t(i * 7 + i / 251);
    return b;
}

inline std::string text(const Buffer& b) {
    return std::string(b.begin(), b.end());
}

} // namespace nardex::test
