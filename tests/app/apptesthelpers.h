// Helpers shared by the app tests: a temporary program folder installed as ProgramFolder, and
// whole-file reads and writes.
#pragma once

#include "core/folders.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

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

inline QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool writeAll(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace lwtest
