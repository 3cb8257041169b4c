// Little-endian field access on byte buffers, shared by the DDS, FSH, TGA and game file code of
// the stand-in programs; every read is bounds-checked by the caller against the buffer size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kittools {

using Bytes = std::vector<std::uint8_t>;

inline void put16(Bytes& b, std::size_t at, std::uint32_t v)
{
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

inline void put24(Bytes& b, std::size_t at, std::uint32_t v)
{
    put16(b, at, v);
    b[at + 2] = static_cast<std::uint8_t>(v >> 16);
}

inline void put32(Bytes& b, std::size_t at, std::uint32_t v)
{
    put16(b, at, v);
    put16(b, at + 2, v >> 16);
}

inline std::uint32_t get16(const std::uint8_t* p) { return p[0] | (p[1] << 8); }
inline std::uint32_t get24(const std::uint8_t* p) { return get16(p) | (std::uint32_t(p[2]) << 16); }
inline std::uint32_t get32(const std::uint8_t* p) { return get16(p) | (get16(p + 2) << 16); }

inline void putbytes(Bytes& b, std::size_t at, const char* text, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        b[at + i] = static_cast<std::uint8_t>(text[i]);
}

} // namespace kittools
