// The kit bitmap's working copy.
#include "core/kitbitmap.h"

#include "core/folders.h"
#include "core/wholefile.h"

namespace lw {

QString kitBitmapFile() {
    return programPath(QStringLiteral("\\camiseta.bmp"));
}

QString copyKitBitmap(const QString& picked) {
    return copyWhole(picked, kitBitmapFile());
}

} // namespace lw
