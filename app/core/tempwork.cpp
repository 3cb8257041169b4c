// Clearing the kit textures out of tempwork.
#include "core/tempwork.h"

#include "core/folders.h"

#include <QDir>
#include <QFile>

namespace lw {

QString clearTempwork() {
    const QDir tempwork(programPath(QStringLiteral("\\tempwork")));
    QString last;
    for (const QString& name : tempwork.entryList({QStringLiteral("*.fsh")}, QDir::Files)) {
        last = name;
        QFile::remove(tempwork.filePath(name));
    }
    return last;
}

} // namespace lw
