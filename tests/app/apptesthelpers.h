// Helpers shared by the app tests: a temporary program folder installed as ProgramFolder, and
// whole-file reads and writes.
#pragma once

#include "core/folders.h"

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>

#include <algorithm>
#include <ostream>

// GoogleTest prints QStrings as text.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace lwtest {

// A temporary game folder with a program folder "data" below it, installed as ProgramFolder for
// the lifetime of the object.
class ProgramFolderFixture {
public:
    ProgramFolderFixture() : saved_(lw::programFolder()) {
        QDir(game_.path()).mkpath(QStringLiteral("data"));
        lw::setProgramFolder(program());
    }
    ~ProgramFolderFixture() { lw::setProgramFolder(saved_); }
    QString program() const { return game_.filePath(QStringLiteral("data")); }
    QString game() const { return game_.path(); }
    QString file(const QString& relative) const { return program() + QLatin1Char('/') + relative; }

private:
    QTemporaryDir game_;
    QString saved_;
};

// Renames every file and folder below `folder` to its name in upper case, the deepest first, as a
// game installed from a Windows disc may stand (FIFA.FAT, CMN/FIFA.DB); the names in `keep`,
// directly in `folder`, stay as they are. False when a rename fails.
inline bool upperCaseTree(const QString& folder, const QStringList& keep = {}) {
    QStringList paths;
    for (QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                         QDirIterator::Subdirectories);
         it.hasNext();) {
        const QString path = it.next();
        if (!(QFileInfo(path).absolutePath() == QDir(folder).absolutePath() && keep.contains(it.fileName())))
            paths.append(path);
    }
    std::sort(paths.begin(), paths.end(),
              [](const QString& a, const QString& b) { return a.count(QLatin1Char('/')) > b.count(QLatin1Char('/')); });
    for (const QString& path : paths) {
        const QFileInfo info(path);
        const QString upper = info.fileName().toUpper();
        if (upper != info.fileName() && !info.dir().rename(info.fileName(), upper)) return false;
    }
    return true;
}

// `size` bytes in a pattern that repeats only every 251 bytes, so a part lost or moved shows.
inline QByteArray patterned(int size) {
    QByteArray bytes;
    bytes.reserve(size);
    for (int i = 0; i < size; ++i) bytes.append(char((i * 7) % 251));
    return bytes;
}

inline QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool writeAll(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// The game's files a kit job may change, by name relative to `game`: the files of the game folder,
// the kit archives of the program folder `program`, its database folder and probando.dat.
inline QMap<QString, QByteArray> kitGameFiles(const QString& game, const QString& program) {
    QMap<QString, QByteArray> files;
    const auto add = [&](const QString& path) { files.insert(QDir(game).relativeFilePath(path), readAll(path)); };
    for (QDirIterator it(game, QDir::Files | QDir::Hidden); it.hasNext();) add(it.next());
    for (QDirIterator it(program + QStringLiteral("/cmn"), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
         it.hasNext();)
        add(it.next());
    for (const char* name : {"zdata_04.big", "zdata_05.big", "probando.dat"}) {
        const QString path = program + QLatin1Char('/') + QLatin1String(name);
        if (QFile::exists(path)) add(path);
    }
    return files;
}

} // namespace lwtest
