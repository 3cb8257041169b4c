// The kit bitmap's working copy.
#include "core/kitbitmap.h"

#include "core/folders.h"
#include "core/wholefile.h"

#include <QFileInfo>

#include "gameformats/kitbitmapfile.h"

namespace lw {

// Ties the working copy to one fixed name under the program folder, so that replacing it, falling
// back to it and showing it all mean the same file.
QString kitBitmapFile() {
    return programPath(QStringLiteral("\\camiseta.bmp"));
}

Result<void, QString> replaceKitBitmap(const QString& picked) {
    return replaceByCopy(picked, kitBitmapFile());
}

QString kitBitmapInUse(const QString& picked) {
    // A pick that was deleted since, or is a folder, falls back as well.
    return !picked.isEmpty() && QFileInfo(picked).isFile() ? picked : kitBitmapFile();
}

Result<QSize, QString> readKitBitmapSize(const QString& path) {
    const Result<kittools::BitmapSize> size = kittools::kitBitmapSize(path.toStdString());
    if (!size) return fail(QString::fromStdString(size.error()));
    return QSize(size->width, size->height);
}

} // namespace lw
