// Little-endian number output for the image file writers, which build their files in memory.
#pragma once

#include "host/files.h"

#include <cstdint>

namespace nardex {

inline void putword(Buffer& out, std::uint32_t value) {
    out.push_back(std::uint8_t(value));
    out.push_back(std::uint8_t(value >> 8));
}

inline void putdword(Buffer& out, std::uint32_t value) {
    putword(out, value & 0xFFFF);
    putword(out, value >> 16);
}

} // namespace nardex
