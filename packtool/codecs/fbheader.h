// The two- to eight-byte header in front of every EA compressed stream: method id, 0xFB, an
// optional compressed size and the uncompressed size, all big-endian.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace nardex {

struct FbHeader {
    std::uint8_t id = 0;         // method id; bit 0 set: a compressed-size field follows
    std::uint32_t size = 0;      // uncompressed size (24 bits)
    std::size_t streamstart = 0; // offset of the compressed stream
};

constexpr std::uint8_t fbmarker = 0xFB;
constexpr std::uint32_t fbmaxsize = 0xFFFFFF; // the largest size the 24-bit field describes

// Reads the header of any id followed by 0xFB; none when the data are too short for its fields.
std::optional<FbHeader> readfbheader(const std::uint8_t* data, std::size_t length);

// The ids this tool treats as compressed: 0x10 (refpack), 0x30 (huffman), 0x46 (btree).
bool iscompressedid(std::uint8_t id);

} // namespace nardex
