// Whole-file reads and durable replacements.
#include "core/wholefile.h"

#include "host/durablesave.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace lw {

std::optional<QByteArray> readWhole(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) return std::nullopt;
    return bytes;
}

namespace {

// The durable save's own report: empty on success, else the reason.
Result<void, QString> saved(const std::string& error) {
    if (!error.empty()) return fail(QString::fromStdString(error));
    return {};
}

} // namespace

Result<void, QString> replaceWhole(const QString& path, const QByteArray& bytes) {
    return saved(durable::saveFile(
        QFile::encodeName(path).toStdString(),
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size()))));
}

Result<void, QString> replaceByCopy(const QString& from, const QString& to) {
    const QFileInfo source(from);
    const QFileInfo target(to);
    if (source.exists() && target.exists() && source.canonicalFilePath() == target.canonicalFilePath()) return {};
    return saved(durable::copyFile(QFile::encodeName(from).toStdString(), QFile::encodeName(to).toStdString()));
}

Result<void, QString> checkFolderTakesFiles(const QString& folder) {
    // Named as the save's temporary files, so the next save clears one a killed run left.
    std::string name = QFile::encodeName(folder).toStdString() + "/" + durable::tempPrefix + "XXXXXX";
    const int fd = durable::fileLayer().createTemp(name);
    if (fd < 0) {
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        return fail(QStringLiteral("no file can be made in %1: %2").arg(QDir::toNativeSeparators(folder), reason));
    }
    durable::fileLayer().close(fd);
    ::unlink(name.c_str());
    return {};
}

Result<void, QString> lockForChange(durable::ChangeLock& lock, const QString& path) {
    if (const std::string busy = lock.lock(QFile::encodeName(path).toStdString()); !busy.empty())
        return fail(QString::fromStdString(busy));
    return {};
}

bool removeIfPresent(const QString& path) {
    return !QFileInfo::exists(path) || QFile::remove(path);
}

Result<void, QString> replaceByRename(const QString& from, const QString& to) {
    // Through the save's file layer, so that a refused rename can be made to happen.
    if (durable::fileLayer().rename(QFile::encodeName(from).toStdString(), QFile::encodeName(to).toStdString()) != 0)
        return fail(QStringLiteral("couldn't rename '%1' to '%2': %3")
                        .arg(from, to, QString::fromLocal8Bit(std::strerror(errno))));
    // The rename is made; a folder that cannot be flushed does not undo it.
    (void)durable::fileLayer().syncFolder(QFile::encodeName(QFileInfo(to).absolutePath()).toStdString());
    return {};
}

namespace {
QString systemReason(int err) {
    return QString::fromLocal8Bit(std::strerror(err));
}
} // namespace

Result<void, QString> writeScratch(const QString& path, const QByteArray& bytes) {
    if (!removeIfPresent(path)) return fail(QStringLiteral("the old file could not be deleted"));
    // A file made new is put in place without a flush.
    durable::SaveFile file(QFile::encodeName(path).toStdString());
    file.skipFlushWhenNew();
    if (file.open() && file.write(bytes.constData(), std::size_t(bytes.size())) && file.commit()) return {};
    return fail(systemReason(file.failure().error));
}

Result<void, QString> renameScratch(const QString& from, const QString& to) {
    if (durable::fileLayer().rename(QFile::encodeName(from).toStdString(), QFile::encodeName(to).toStdString()) != 0)
        return fail(systemReason(errno));
    return {};
}

QString scratchFolderEntry(const QString& folder) {
    return QLatin1String(durable::scratchFolderVariable) + QLatin1Char('=') + folder;
}

} // namespace lw
