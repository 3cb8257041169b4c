// The SHPI ("FSH") record type codes: the first byte of every record header names the record's
// pixel type, palette layout or other content. 0x40 and 0x7C are both a pixel type and a palette
// layout; which one applies depends on where the record is met (an entry's own record is an
// image, an attached record or one found as the directory's palette is a palette).
#pragma once

#include <cstdint>

namespace nardex {
namespace shpitype {

// Bit 7 of an image record's type marks EA-compressed pixel data; the low 7 bits are the type.
constexpr std::uint8_t compressedbit = 0x80;
constexpr std::uint8_t typebits = 0x7F;

// Pixel types, palette indexed.
constexpr std::uint8_t indexed4 = 0x40;      // two 4-bit indices a byte, first pixel in the low nibble
constexpr std::uint8_t indexed8 = 0x7B;      // one 8-bit index a pixel
constexpr std::uint8_t indexed8other = 0x41; // the same pixels under another code
constexpr std::uint8_t indexed8bgra = 0x7C;  // the same pixels under the BGRA palette's code
// Pixel types, truecolour (16-bit ones little-endian).
constexpr std::uint8_t rgba16 = 0x6D; // 4 bits each of blue, green, red, alpha from bit 0
constexpr std::uint8_t rgb15 = 0x78;  // 5 bits blue, bit 5 unused, 5 bits green, 5 bits red
constexpr std::uint8_t rgba15 = 0x7E; // 5 bits each of blue, green, red, then 1 bit alpha
constexpr std::uint8_t rgb24 = 0x7F;  // bytes blue, green, red
constexpr std::uint8_t bgra32 = 0x7D; // bytes blue, green, red, alpha
// Compressed texture and attached text records (not images to the console tool).
constexpr std::uint8_t dxt1 = 0x60;
constexpr std::uint8_t text = 0x70; // attached text: the width field holds its length

// Palette layouts, compared as the whole byte.
constexpr std::uint8_t rgb6palette = 0x22; // also indexed4's code and 0xC0
constexpr std::uint8_t rgb6palettehigh = 0xC0;
constexpr std::uint8_t rgb15palette = 0x23; // also 0x2D
constexpr std::uint8_t rgb15paletteother = 0x2D;
constexpr std::uint8_t rgb8palette = 0x24;
constexpr std::uint8_t bgr15palette = 0x29;
constexpr std::uint8_t bgrapalette = 0x2A;    // also indexed8bgra's code
constexpr std::uint8_t rgba15palette = 0x2E;  // read only
constexpr std::uint8_t rgb15hipalette = 0x6F; // read only
constexpr std::uint8_t fullpalette = 0xFF;    // 256 RGBA entries, count and first ignored; read only

} // namespace shpitype
} // namespace nardex
