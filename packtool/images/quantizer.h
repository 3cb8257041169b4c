// The octree colour quantizer `dl1quant`: reduces an RGB picture to at most N colours on a
// 5-bit-per-channel octree, giving an index per pixel and a palette. Used to write truecolour
// pictures as GIF or PCX and to give truecolour inputs an index plane for SHPI building.
#pragma once

#include <cstddef>
#include <cstdint>

namespace nardex {

// Quantizes width × height pixels of `rgb` (red, green, blue) to at most `colours` colours
// (1 … 256), writing one index per pixel into `index` and the palette into `palette`: 256 reds,
// then 256 greens, then 256 blues; entries from the number of colours produced on are 0.
// With `dither` the error of each pixel is carried to its right neighbour, row by row.
// Gives false when memory cannot be had or the arguments are out of range. Every call is
// independent: the quantizer keeps no state between calls.
bool dl1quant(const std::uint8_t* rgb, std::uint8_t* index, std::int32_t width, std::int32_t height, int colours,
              bool dither, std::uint8_t* palette);

} // namespace nardex
