// SHPI ("FSH") image records: the record header, the nine pixel types and the conversion of
// record pixel bytes to image planes and back. Shared by image loading and SHPI building.
#pragma once

#include "host/bytes.h"
#include "host/files.h"
#include "images/imagebuf.h"
#include "shpi/shpitypes.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace nardex {

// Byte layout of the 16-byte header that opens every record (attached records too).
namespace shpirec {
constexpr std::size_t type = 0;     // u8: pixel or palette type (shpitypes.h)
constexpr std::size_t attached = 1; // u24: distance to the first attached record, signed
constexpr std::size_t width = 4;    // u16 (palette records: signed entry count)
constexpr std::size_t height = 6;   // u16
constexpr std::size_t first = 10;   // s16: first palette slot (palette records only)
constexpr std::size_t headersize = 16;
} // namespace shpirec

// The fields of a record header the tools use (bytes 8 to 15 are carried over as they stand).
struct shpiheader {
    std::uint8_t type = 0;
    std::int32_t attached = 0; // 0 none; negative values come from 24-bit values above 0x800000
    std::int32_t width = 0;
    std::int32_t height = 0;

    // The attached distance as the unsigned 24-bit value it is stored as.
    std::uint32_t attachedfield() const { return std::uint32_t(attached) & 0xFFFFFF; }
    // Type, attached distance, width and height at the writer's cursor (8 bytes).
    void write(ByteWriter& out) const;
};

// The header of the record at the start of `in`; none when fewer than 16 bytes are there.
std::optional<shpiheader> readshpiheader(ByteReader in);

// A row of the pixel type table.
struct PixelFormatInfo {
    std::uint8_t type; // low 7 bits of the type byte
    int bitsperpixel;  // 4, 8, 16, 24 or 32
    bool indexed;
    const char* name; // "16b RGBA" etc.; "" for the indexed types
};

// The table row for the low 7 bits of a type byte, or none (not an image to this tool).
const PixelFormatInfo* pixelformat(std::uint8_t typebyte);

// Bytes of pixel data a w×h picture of this pixel type takes (4-bit rounds up).
std::size_t pixelbytes(const PixelFormatInfo& format, std::int32_t width, std::int32_t height);

// Decodes w×h pixels of `type` from pixels[0 .. length) into planes: indexed types fill the index
// plane, the others the RGB plane, and 0x6D, 0x7D, 0x7E also the alpha plane. Pixels the data do
// not cover are zero. Gives false for a type outside the table or a picture above maxpixels.
bool decodepixels(std::uint8_t type, const std::uint8_t* pixels, std::size_t length, std::int32_t width,
                  std::int32_t height, PixelPlanes& out);

// The pixel data of a w×h picture in the pixel type of `type` (only the low 7 bits count):
// indexed types read `index`, the others `rgb`, and 0x6D/0x7D/0x7E also `alpha` (a missing
// alpha plane counts as opaque). A type outside the table is written as one index byte a pixel.
// Missing planes read as zero.
Buffer encodepixels(std::uint8_t type, std::int32_t width, std::int32_t height, const Buffer& index, const Buffer& rgb,
                    const Buffer& alpha);

} // namespace nardex
