// The kit bitmap's working copy.
#include "core/kitbitmap.h"

#include "core/folders.h"
#include "core/wholefile.h"

#include "kitbitmapfile.h"
#include "toolmain.h"

namespace lw {

QString kitBitmapFile() {
    return programPath(QStringLiteral("\\camiseta.bmp"));
}

QString copyKitBitmap(const QString& picked) {
    return copyWhole(picked, kitBitmapFile());
}

KitBitmapSize ReadKitBitmapSize(const QString& path) {
    try {
        const kittools::RgbaImage picture = kittools::readkitbitmap(path.toStdString());
        return {QSize(int(picture.width), int(picture.height)), QString()};
    } catch (const kittools::ToolError& e) {
        return {QSize(), QString::fromStdString(e.message)};
    }
}

} // namespace lw
