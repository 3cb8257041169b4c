// Reading region files with full validation and replacing them durably.
#include "core/regionfile.h"

#include "host/durablesave.h"

#include <QFile>

namespace lw {

// Moves a window outline between disk and memory: loading reads the file whole and leaves the
// check of its content to decodeRegionData, saving encodes the rectangles for durable::saveFile,
// where an empty error text means success.
std::optional<std::vector<RegionRect>> loadRegionFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray bytes = file.readAll();
    // readAll has no failure result of its own; without this test a partly read file would go on
    // to the decoder.
    if (file.error() != QFileDevice::NoError) return std::nullopt;
    return decodeRegionData(reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size()));
}

bool saveRegionFile(const QString& path, const std::vector<RegionRect>& rects) {
    return durable::saveFile(QFile::encodeName(path).toStdString(), encodeRegionData(rects)).empty();
}

} // namespace lw
