// The DirectDraw Surface header of a DXT1 texture with its mip chain: written by `patcher` and the
// data generator, read by `patcher2`. Only the fields a DXT1 texture needs are given values.
#pragma once

#include "gameformats/byteblocks.h"
#include "gameformats/dxt1.h"
#include "gameformats/result.h"

#include <cstddef>
#include <string>

namespace kittools {

namespace dds {
constexpr std::size_t headersize = 128; // "DDS " and the 124-byte surface description
constexpr std::size_t descsize = 124;
constexpr std::uint32_t caps = 0x1, height = 0x2, width = 0x4, pixelformat = 0x1000, mipmapcount = 0x20000,
                        linearsize = 0x80000;
constexpr std::uint32_t pffourcc = 0x4;
constexpr std::uint32_t capscomplex = 0x8, capstexture = 0x1000, capsmipmap = 0x400000;
} // namespace dds

// The DDS file header: the magic, the surface description and its pixel format, little-endian.
struct DdsHeader {
    static constexpr std::size_t magicat = 0;
    static constexpr std::size_t descsizeat = 4;
    static constexpr std::size_t flagsat = 8;
    static constexpr std::size_t heightat = 12;
    static constexpr std::size_t widthat = 16;
    static constexpr std::size_t linearsizeat = 20;
    static constexpr std::size_t mipcountat = 28;
    static constexpr std::size_t pfsizeat = 76;
    static constexpr std::size_t pfflagsat = 80;
    static constexpr std::size_t fourccat = 84;
    static constexpr std::size_t capsat = 108;

    std::string magic;          // "DDS "
    std::uint32_t descsize = 0; // 124
    std::uint32_t flags = 0;
    std::uint32_t height = 0;
    std::uint32_t width = 0;
    std::uint32_t linearsize = 0; // bytes of the top level
    std::uint32_t mipcount = 0;
    std::uint32_t pfsize = 0; // 32
    std::uint32_t pfflags = 0;
    std::string fourcc; // "DXT1"
    std::uint32_t caps = 0;

    // The fields of the header at the start of `in` (zero where `in` is short).
    static DdsHeader read(ByteReader in);
    // All 128 bytes at the writer's cursor, fields not named here zero.
    void write(ByteWriter& out) const;
};

// The header of a DXT1 texture of this size with its full chain down to 1x1.
Bytes makeDxt1Header(int width, int height);

// A whole DXT1 DDS file of the picture: header, then every level down to 1x1, largest first.
Bytes makeDxt1Dds(const RgbaImage& picture, unsigned threads = 0);

struct Dxt1Info {
    int width = 0;
    int height = 0;
    int levels = 1;
};

// Reads a DDS header; fails with a one-line reason unless it is a DXT1 texture whose top level
// lies wholly inside `size` bytes.
[[nodiscard]] lw::Result<Dxt1Info> readDxt1Header(const std::uint8_t* data, std::size_t size);

} // namespace kittools
