// Window outlines as rectangles, and the region file layout (the Win32 region data block: a
// 32-byte header, then the rectangles, little-endian 32-bit). Plain C++ so it can be fuzzed.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace lw {

// right and bottom are exclusive.
struct RegionRect {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const RegionRect&) const = default;
};

namespace regionfile {
constexpr std::uint32_t headerSize = 32;
constexpr std::uint32_t typeRectangles = 1;
constexpr std::uint32_t rectSize = 16;
} // namespace regionfile

// The block for banded rectangles (header, bounding rectangle, rectangles).
std::vector<std::uint8_t> encodeRegionData(const std::vector<RegionRect>& rects);
// The rectangles of a block, or none when the block is not a valid one: header size 32, type 1,
// a count that fits the length exactly, a rectangle-part size of 16 x count or 0, every
// rectangle non-empty, in banded order (bands top to bottom and not overlapping, rectangles of
// a band sharing its top and bottom, left to right and not overlapping).
std::optional<std::vector<RegionRect>> decodeRegionData(const std::uint8_t* data, std::size_t size);

// The key-colour shape scan. The area starts as `start`; every run of key-colour pixels in rows
// 0..height and columns 0..width (both bounds included, points outside the picture never being
// the key colour) is cut out. Gives the result in banded order, equal rows merged into one band.
std::vector<RegionRect> shapeRects(int width, int height, const RegionRect& start,
                                   const std::function<bool(int x, int y)>& isKey);

} // namespace lw
