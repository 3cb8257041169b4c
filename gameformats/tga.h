// Uncompressed 24-bit true-colour TGA files, the picture `patcher2` leaves for the kit exporter.
#pragma once

#include "gameformats/dxt1.h"

namespace kittools {

constexpr std::size_t tgaheadersize = 18;

// Rows bottom first (descriptor 0), pixels blue, green, red.
Bytes makeTga24(const RgbaImage& picture);

} // namespace kittools
