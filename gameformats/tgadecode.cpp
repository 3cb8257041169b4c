// TGA decoding: header, image ID, colour map, then raw or run-length pixel data, laid out for
// the bitmap module. Every offset is checked against the file.
#include "gameformats/tgadecode.h"

#include "host/bytes.h"

#include <algorithm>
#include <cstring>

namespace lw::tga {

namespace {

// Signed, so a stored 0x8000 or more comes out negative and decode can refuse it as a width or
// height.
std::int16_t i16(std::span<const std::uint8_t> b, std::size_t at) {
    return nardex::ByteReader(b).s16(at);
}

// The bytes of [from, from + count) that lie inside `file`.
std::span<const std::uint8_t> inside(std::span<const std::uint8_t> file, std::size_t from, std::size_t count) {
    // Testing `from` first keeps the subtraction from wrapping, and from + count is never formed,
    // so a huge count simply means the rest of the file.
    if (from >= file.size()) return {};
    return file.subspan(from, std::min(count, file.size() - from));
}

void readColourMap(const TgaHeader& h, std::span<const std::uint8_t> map, std::array<std::uint8_t, 768>& palette) {
    const std::size_t entryBytes = (h.CMapDepth + 7u) / 8u;
    // Other depths leave the palette as it was, black in decode; this test also keeps entryBytes
    // from being 0 in the division below.
    if (h.CMapDepth != 16 && h.CMapDepth != 24 && h.CMapDepth != 32) return;
    const std::size_t entries = std::min<std::size_t>({std::size_t(h.CMapLength), 256, map.size() / entryBytes});
    for (std::size_t k = 0; k < entries; ++k) {
        const std::uint8_t* e = map.data() + k * entryBytes;
        std::uint8_t* out = &palette[k * 3];
        if (h.CMapDepth == 16) {
            // Five bits each, red highest: 0x7C00 is red 31, widened to 255, with green and blue
            // 0.
            const unsigned v = nardex::ByteReader(e, 2).le16(0);
            out[0] = widen5((v >> 10) & 31);
            out[1] = widen5((v >> 5) & 31);
            out[2] = widen5(v & 31);
        } else {
            out[0] = e[2];
            out[1] = e[1];
            out[2] = e[0];
        }
    }
}

// Blue, green, red of each pixel of `bytesPerPixel` bytes, and a zero fourth byte.
std::vector<std::uint8_t> toBgr0(std::span<const std::uint8_t> data, std::size_t pixels, std::size_t bytesPerPixel) {
    std::vector<std::uint8_t> out(pixels * 4, 0);
    const std::size_t whole = std::min(pixels, data.size() / bytesPerPixel);
    for (std::size_t p = 0; p < whole; ++p) std::memcpy(&out[p * 4], &data[p * bytesPerPixel], 3);
    // A last pixel cut short keeps the bytes the file has.
    if (whole < pixels) {
        // With 10 pixels of 3 bytes and 20 bytes of data, 6 pixels are whole and 2 bytes remain:
        // the seventh gets its blue and green, and its red stays 0.
        const std::size_t rest = std::min<std::size_t>(data.size() - whole * bytesPerPixel, 3);
        if (rest) std::memcpy(&out[whole * 4], &data[whole * bytesPerPixel], rest);
    }
    return out;
}

} // namespace

std::optional<TgaHeader> readHeader(std::span<const std::uint8_t> b) {
    // This one test covers the fixed offsets read below, the last of which is 17.
    if (b.size() < header::size) return std::nullopt;
    TgaHeader h;
    h.IDLength = b[header::idLengthAt];
    h.ColorMapType = b[header::colorMapTypeAt];
    h.ImageType = b[header::imageTypeAt];
    h.CMapStart = i16(b, header::cmapStartAt);
    h.CMapLength = i16(b, header::cmapLengthAt);
    h.CMapDepth = b[header::cmapDepthAt];
    h.XOrigin = i16(b, header::xOriginAt);
    h.YOrigin = i16(b, header::yOriginAt);
    h.Width = i16(b, header::widthAt);
    h.Height = i16(b, header::heightAt);
    h.PixelDepth = b[header::pixelDepthAt];
    h.ImageDescriptor = b[header::descriptorAt];
    return h;
}

bool isRunLength(std::uint8_t imageType) {
    return imageType == 9 || imageType == 10 || imageType == 11;
}

int GetBit(std::uint8_t b, int n) {
    if (n < 1 || n > 8) return 0;
    return (b >> (8 - n)) & 1;
}

std::vector<std::uint8_t> DecodeRle(std::span<const std::uint8_t> data, int bitsPerPixel, int height, int width) {
    const std::size_t p = static_cast<std::size_t>(bitsPerPixel / 8);
    std::vector<std::uint8_t> out(std::size_t(std::max(height, 0)) * std::size_t(std::max(width, 0)) * p, 0);
    if (p == 0) return out;
    std::size_t i = 0, o = 0;
    while (o < out.size() && i < data.size()) {
        const unsigned h = data[i];
        // A packet byte above 127 repeats one pixel h - 127 times, so 0x83 (131) gives 4 copies;
        // otherwise h + 1 literal pixels follow, so 0x02 gives 3.
        if (h > 127) {
            const std::span<const std::uint8_t> pixel = inside(data, i + 1, p);
            for (unsigned n = 0; n < h - 127 && o < out.size(); ++n) {
                const std::size_t room = std::min(p, out.size() - o);
                std::copy_n(pixel.data(), std::min(room, pixel.size()), out.begin() + std::ptrdiff_t(o));
                // The output moves on by a full pixel even when the stream ends inside it, leaving
                // the missing bytes zero.
                o += room;
            }
            i += 1 + p;
        } else {
            const std::size_t wanted = (h + 1) * p;
            const std::span<const std::uint8_t> raw = inside(data, i + 1, wanted);
            const std::size_t n = std::min(raw.size(), out.size() - o);
            std::copy_n(raw.data(), n, out.begin() + std::ptrdiff_t(o));
            o += n;
            // Moves past the bytes the packet claims, not those found, so a packet cut short by
            // the end of the data ends the loop.
            i += 1 + wanted;
        }
    }
    return out;
}

std::vector<std::uint8_t> PadRows(std::span<const std::uint8_t> data, int height, int rowBytes) {
    const std::size_t row = static_cast<std::size_t>(std::max(rowBytes, 0));
    const std::size_t stride = std::size_t(nardex::round4(row));
    std::vector<std::uint8_t> out(stride * std::size_t(std::max(height, 0)), 0);
    for (std::size_t r = 0; r < std::size_t(std::max(height, 0)); ++r) {
        const std::span<const std::uint8_t> src = inside(data, r * row, row);
        // Later rows start even further on, so they would be empty too. With a row length of 0
        // this also stops before `out` is indexed while it has no bytes.
        if (src.empty()) break;
        std::memcpy(&out[r * stride], src.data(), src.size());
    }
    return out;
}

Result<TgaImage> decode(std::span<const std::uint8_t> file) {
    const std::optional<TgaHeader> read = readHeader(file);
    if (!read) return fail("the file is shorter than a TGA header");
    const TgaHeader& h = *read;
    // The size tests come before any pixel buffer is allocated, so a damaged header cannot ask for
    // a huge one.
    if (h.Width <= 0 || h.Height <= 0)
        return fail("the picture has no pixels (" + std::to_string(h.Width) + " x " + std::to_string(h.Height) + ")");
    if (std::int64_t(h.Width) * h.Height > maxPixels)
        return fail("the picture is too large (" + std::to_string(h.Width) + " x " + std::to_string(h.Height) + ")");
    if (h.PixelDepth != 8 && h.PixelDepth != 16 && h.PixelDepth != 24 && h.PixelDepth != 32)
        return fail("pixels of " + std::to_string(h.PixelDepth) + " bits are not supported");
    if (h.CMapLength < 0) return fail("the colour map length is negative");

    TgaImage image;
    image.header = h;
    image.width = h.Width;
    image.height = h.Height;
    // n = 3 is bit 0x20 of the descriptor. The rows are not reordered; the flag leaves that to the
    // user of the image.
    image.topDown = GetBit(h.ImageDescriptor, 3) == 1;

    // The colour map is skipped by its length whatever its depth; only 8-bit images read it.
    const std::size_t mapAt = header::size + h.IDLength;
    // Bits round up to whole bytes, so a 15-bit entry takes 2.
    const std::size_t mapBytes = std::size_t(h.CMapLength) * ((h.CMapDepth + 7u) / 8u);
    std::span<const std::uint8_t> data = inside(file, mapAt + mapBytes, file.size());
    // Declared out here because `data` may point into it until the pixels are built below.
    std::vector<std::uint8_t> unpacked;
    if (isRunLength(h.ImageType)) {
        unpacked = DecodeRle(data, h.PixelDepth, h.Height, h.Width);
        data = unpacked;
    }

    const std::size_t pixels = std::size_t(h.Width) * std::size_t(h.Height);
    switch (h.PixelDepth) {
    case 8:
        // The bytes of a grey image are brightness levels, so the palette becomes a ramp in which
        // index k is grey k.
        if (h.ImageType == 3 || h.ImageType == 11) {
            for (int k = 0; k < 256; ++k)
                image.palette[k * 3] = image.palette[k * 3 + 1] = image.palette[k * 3 + 2] =
                    static_cast<std::uint8_t>(k);
        } else {
            readColourMap(h, inside(file, mapAt, mapBytes), image.palette);
        }
        image.bitmapDepth = 8;
        image.pixels = PadRows(data, h.Height, h.Width);
        break;
    case 16:
        image.bitmapDepth = 16;
        image.pixels = PadRows(data, h.Height, 2 * h.Width);
        break;
    default:
        image.bitmapDepth = 32;
        // 24- and 32-bit pixels both become 4 bytes, so a row already fills a multiple of 4 and
        // needs no PadRows.
        image.pixels = toBgr0(data, pixels, h.PixelDepth / 8u);
        break;
    }
    return image;
}

} // namespace lw::tga
