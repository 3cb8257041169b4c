// The renderer script files: bytes set at fixed offsets, the file replaced whole.
#include "core/rendererscripts.h"

#include "core/wholefile.h"

#include "gameformats/rendererrequest.h"
#include "host/durablesave.h"

#include <QDir>
#include <QFile>

#include <algorithm>

namespace lw::rendererscript {

// Reads a script file whole, checks that the wanted offsets lie inside it and sets one byte value
// at each of them. patchScriptFile does so under a change lock and passes the complete buffer to
// the durable save, while checkScriptFile runs the same read and range test without writing.
// Failures come back as texts ready for the user. The constants at the top supply the callers'
// paths, offsets and view values.
const char* const viewFile = "\\cmn\\be\\drcscr.bin";
const char* const kitClassFile = "\\cmn\\be\\drcscr.big";

namespace script = kittools::drcscript;
const std::array<qint64, 2> viewOffsets = {qint64(script::viewoffsets[0]), qint64(script::viewoffsets[1])};
const std::array<qint64, 4> kitClassOffsets = {qint64(script::kitclassoffsets[0]), qint64(script::kitclassoffsets[1]),
                                               qint64(script::kitclassoffsets[2]), qint64(script::kitclassoffsets[3])};
const int frontView = script::front, view144 = script::back, view159 = script::side, view145 = script::closeup;

namespace {

Result<QByteArray, QString> readScript(const QString& path) {
    QFile file(path);
    if (!file.exists())
        return fail(QStringLiteral("The renderer's file %1 is missing.").arg(QDir::toNativeSeparators(path)));
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("The renderer's file %1 cannot be read: %2")
                        .arg(QDir::toNativeSeparators(path), file.errorString()));
    QByteArray bytes = file.readAll();
    // A read that breaks off still returns the bytes it got, and writing those back would shorten
    // the file.
    if (file.error() != QFileDevice::NoError)
        return fail(QStringLiteral("The renderer's file %1 cannot be read: %2")
                        .arg(QDir::toNativeSeparators(path), file.errorString()));
    return bytes;
}

// Names the largest offset, which decides the length needed: with offsets 10 and 40, a 40-byte
// file ends at byte 39 and is reported as lacking byte 40. The offsets must not be empty, since
// the result of max_element is dereferenced; an empty list passes fits and so does not lead here.
QString tooShort(const QString& path, qint64 size, std::span<const qint64> offsets) {
    return QStringLiteral("The renderer's file %1 is too short: it has %2 bytes, byte %3 must be in it.")
        .arg(QDir::toNativeSeparators(path))
        .arg(size)
        .arg(*std::max_element(offsets.begin(), offsets.end()));
}

QString notWritten(const QString& path, const QString& why) {
    return QStringLiteral("The renderer's file %1 could not be written: %2").arg(QDir::toNativeSeparators(path), why);
}

bool fits(qint64 size, std::span<const qint64> offsets) {
    return std::all_of(offsets.begin(), offsets.end(), [size](qint64 at) { return at >= 0 && at < size; });
}

} // namespace

bool patchBytes(QByteArray& bytes, std::span<const qint64> offsets, quint8 value) {
    // All offsets are tested before the first write, so a bad last offset cannot leave the earlier
    // bytes already set.
    if (!fits(bytes.size(), offsets)) return false;
    for (qint64 at : offsets) bytes[at] = static_cast<char>(value);
    return true;
}

Result<void, QString> checkScriptFile(const QString& path, std::span<const qint64> offsets) {
    const Result<QByteArray, QString> bytes = readScript(path);
    if (!bytes) return fail(bytes.error());
    if (!fits(bytes->size(), offsets)) return fail(tooShort(path, bytes->size(), offsets));
    return {};
}

Result<void, QString> patchScriptFile(const QString& path, std::span<const qint64> offsets, quint8 value) {
    durable::ChangeLock lock;
    // The lock comes before the read: bytes read earlier could miss a change made by another
    // holder of the lock, and the save would then undo that change.
    if (const auto locked = lockForChange(lock, path); !locked) return fail(notWritten(path, locked.error()));
    Result<QByteArray, QString> bytes = readScript(path);
    if (!bytes) return fail(bytes.error());
    if (!patchBytes(*bytes, offsets, value)) return fail(tooShort(path, bytes->size(), offsets));
    const std::string failed = durable::saveFile(
        QFile::encodeName(path).toStdString(),
        std::span(reinterpret_cast<const std::uint8_t*>(bytes->constData()), std::size_t(bytes->size())));
    if (!failed.empty()) return fail(notWritten(path, QString::fromStdString(failed)));
    return {};
}

} // namespace lw::rendererscript
