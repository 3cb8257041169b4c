// Bounds-checked little- and big-endian reads from a block of outside data.
#pragma once

#include <cstddef>
#include <cstdint>

namespace nardex {

struct ByteView {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;

    bool has(std::size_t pos, std::size_t count) const { return pos <= size && count <= size - pos; }
    // Each read gives 0 for bytes outside the data; callers check `has` where it matters.
    unsigned u8(std::size_t pos) const { return pos < size ? data[pos] : 0u; }
    unsigned le16(std::size_t pos) const { return u8(pos) | u8(pos + 1) << 8; }
    std::uint32_t le32(std::size_t pos) const {
        return le16(pos) | static_cast<std::uint32_t>(le16(pos + 2)) << 16;
    }
    unsigned be16(std::size_t pos) const { return u8(pos) << 8 | u8(pos + 1); }
    std::uint32_t be32(std::size_t pos) const {
        return static_cast<std::uint32_t>(be16(pos)) << 16 | be16(pos + 2);
    }
    bool matches(std::size_t pos, const char* text, std::size_t count) const {
        if (!has(pos, count)) return false;
        for (std::size_t i = 0; i < count; ++i)
            if (data[pos + i] != static_cast<std::uint8_t>(text[i])) return false;
        return true;
    }
};

} // namespace nardex
