// Decoding of Truevision TGA files into pixel buffers laid out for a device-independent bitmap:
// 8-bit colour-mapped (or grey), 16-, 24- and 32-bit true colour, raw or run-length encoded.
// Plain C++ so it can be fuzzed; every read is checked against the file's length.
#pragma once

#include "gameformats/result.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace lw::tga {

// The 18-byte header, little-endian, packed.
struct TgaHeader {
    std::uint8_t IDLength = 0;
    std::uint8_t ColorMapType = 0;
    std::uint8_t ImageType = 0;
    std::int16_t CMapStart = 0;
    std::int16_t CMapLength = 0;
    std::uint8_t CMapDepth = 0;
    std::int16_t XOrigin = 0;
    std::int16_t YOrigin = 0;
    std::int16_t Width = 0;
    std::int16_t Height = 0;
    std::uint8_t PixelDepth = 0;
    std::uint8_t ImageDescriptor = 0;
};

namespace header {
constexpr std::size_t size = 18;
constexpr std::size_t idLengthAt = 0, colorMapTypeAt = 1, imageTypeAt = 2, cmapStartAt = 3, cmapLengthAt = 5,
                      cmapDepthAt = 7, xOriginAt = 8, yOriginAt = 10, widthAt = 12, heightAt = 14, pixelDepthAt = 16,
                      descriptorAt = 17;
} // namespace header

// Images larger than this many pixels are refused (kits are 1024 x 512 at most).
constexpr std::int64_t maxPixels = 4096 * 4096;

std::optional<TgaHeader> readHeader(std::span<const std::uint8_t> file);

// Whether the pixel data of this image type is run-length encoded (9, 10 and the grey 11).
bool isRunLength(std::uint8_t imageType);

// A 5-bit colour channel spread over 8 bits, so 31 is full brightness.
constexpr std::uint8_t widen5(unsigned v) {
    return static_cast<std::uint8_t>(((v & 31) << 3) | ((v & 31) >> 2));
}

// 1 when bit 8 - n of `b` is set (n = 1 the top bit, 8 the lowest); 0 for n outside 1..8.
int GetBit(std::uint8_t b, int n);

// Unpacks run-length packets into height x width x bitsPerPixel/8 bytes (zeros where the stream
// ends early). Packets run on across rows; one that would pass the end is cut there.
std::vector<std::uint8_t> DecodeRle(std::span<const std::uint8_t> data, int bitsPerPixel, int height, int width);

// Rows of `rowBytes` bytes laid on a stride rounded up to a multiple of 4, padding zero; rows
// missing from `data` stay zero.
std::vector<std::uint8_t> PadRows(std::span<const std::uint8_t> data, int height, int rowBytes);

// A decoded image as the bitmap module takes it.
struct TgaImage {
    TgaHeader header;
    int width = 0;
    int height = 0;
    bool topDown = false;
    int bitmapDepth = 0;                     // 8 (palette), 16 (5-5-5) or 32 (blue, green, red, 0)
    std::vector<std::uint8_t> pixels;        // rows on 4-byte strides, in the file's order
    std::array<std::uint8_t, 768> palette{}; // 256 x red, green, blue; black where unset
};

// Decodes a whole file, or says why nothing was decoded. Refused: a short header, a width or
// height of zero or less, an image of more than maxPixels, a negative colour map length, a pixel
// depth other than 8, 16, 24 or 32. Pixel data shorter than the image needs leaves the rest black.
[[nodiscard]] Result<TgaImage> decode(std::span<const std::uint8_t> file);

} // namespace lw::tga
