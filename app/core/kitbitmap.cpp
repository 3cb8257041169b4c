// The kit bitmap's working copy.
#include "core/kitbitmap.h"

#include "core/folders.h"
#include "core/wholefile.h"

#include <QFileInfo>

#include "gameformats/kitbitmapfile.h"
#include "gameformats/toolerror.h"

namespace lw {

QString kitBitmapFile() {
    return programPath(QStringLiteral("\\camiseta.bmp"));
}

QString copyKitBitmap(const QString& picked) {
    return copyWhole(picked, kitBitmapFile());
}

QString kitBitmapInUse(const QString& picked) {
    return !picked.isEmpty() && QFileInfo(picked).isFile() ? picked : kitBitmapFile();
}

KitBitmapSize ReadKitBitmapSize(const QString& path) {
    try {
        const kittools::BitmapSize size = kittools::kitbitmapsize(path.toStdString());
        return {QSize(size.width, size.height), QString()};
    } catch (const kittools::ToolError& e) {
        return {QSize(), QString::fromStdString(e.message)};
    }
}

} // namespace lw
