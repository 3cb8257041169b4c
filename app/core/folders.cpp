// Program and game folders, and the case-insensitive resolution of Windows-style paths under them.
#include "core/folders.h"

#include "host/caseless.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace lw {

namespace {
// Holds one program folder for the whole process and derives every other location from it. The
// game folder is its parent, and both serve as bases for one resolver that walks a Windows-style
// path component by component against the disk. The folder has to be set before the first lookup
// if it should differ from the executable's own.
QString& storedProgramFolder() {
    static QString folder;
    return folder;
}
} // namespace

void setProgramFolder(const QString& folder) {
    QString clean = QDir::cleanPath(QDir(folder).absolutePath());
    storedProgramFolder() = clean;
}

QString programFolder() {
    if (storedProgramFolder().isEmpty() && QCoreApplication::instance()) {
        // Filled on first use, and only once an application object exists; before that the result
        // stays empty.
        setProgramFolder(QCoreApplication::applicationDirPath());
    }
    return storedProgramFolder();
}

QString gameFolder() {
    return QFileInfo(programFolder()).absolutePath();
}

QString resolvePath(const QString& base, const QString& windowsPath) {
    QString path = QDir::cleanPath(base);
    const QStringList parts =
        QString(windowsPath).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    bool existing = true;
    for (const QString& part : parts) {
        if (part == QLatin1String(".")) continue;
        if (existing && part != QLatin1String("..")) {
            const std::optional<std::string> found =
                nardex::findcaseless(QFile::encodeName(path).toStdString(), QFile::encodeName(part).toStdString());
            if (found) {
                path = QFile::decodeName(QByteArray::fromStdString(*found));
                continue;
            }
            // Nothing can exist below a missing component, so the disk is not searched again: with
            // CMN present, "\cmn\New\a.txt" ends as CMN/New/a.txt.
            existing = false;
        }
        path += QLatin1Char('/') + part;
    }
    return QDir::cleanPath(path);
}

QString programPath(const QString& windowsPath) {
    return resolvePath(programFolder(), windowsPath);
}

QString gamePath(const QString& windowsPath) {
    return resolvePath(gameFolder(), windowsPath);
}

QString programFile(const QString& name) {
    if (QDir::isAbsolutePath(name)) return name;
    return programPath(name);
}

} // namespace lw
