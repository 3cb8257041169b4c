// Region files on disk: a window's outline kept as one region data block.
#pragma once

#include "gameformats/regiondata.h"

#include <QString>

#include <optional>
#include <vector>

namespace lw {

// Rectangles of a region file; none when missing, unreadable or invalid.
std::optional<std::vector<RegionRect>> loadRegionFile(const QString& path);
// Replaces the file through the durable save; false on failure.
[[nodiscard]] bool saveRegionFile(const QString& path, const std::vector<RegionRect>& rects);

} // namespace lw
