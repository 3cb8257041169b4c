// Helpers of the minikit tests: the demo game's gui\kits set up in a program folder with the real
// nardex and nardex1, members read out of packs with nardex1, and kit pictures read out of a
// picture collection.
#pragma once

#include "apptesthelpers.h"
#include "gameformats/fshlayout.h"
#include "kittextureimages.h"

#include <QImage>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QtEndian>

#include <stdexcept>

namespace lwtest {

// The demo game's data folder, generated once per test program.
inline QString demoGameData() {
    static QTemporaryDir parent;
    static const QString data = [] {
        QProcess demo;
        demo.start(QStringLiteral(DEMOGAME_EXE), {parent.path(), QStringLiteral("--archive-mib"), QStringLiteral("0")});
        if (!demo.waitForFinished(60000) || demo.exitCode() != 0) throw std::runtime_error("demogame failed");
        return parent.filePath(QStringLiteral("Demo Game/data"));
    }();
    return data;
}

// kits.big of the demo game, the shipped templates and team list, and the two tools in `program`.
inline void installMinikitFiles(const QString& program) {
    QDir().mkpath(program + QStringLiteral("/gui/kits"));
    const QString data = QStringLiteral(DATA_FILES_DIR);
    for (const char* file : {"gui/kits/minikit.fsh", "gui/kits/kit.fsh", "teams.ini"})
        writeAll(program + QLatin1Char('/') + QLatin1String(file),
                 readAll(data + QLatin1Char('/') + QLatin1String(file)));
    writeAll(program + QStringLiteral("/gui/kits/kits.big"),
             readAll(demoGameData() + QStringLiteral("/gui/kits/kits.big")));
    QFile::link(QStringLiteral(NARDEX_EXE), program + QStringLiteral("/nardex"));
    QFile::link(QStringLiteral(NARDEX1_EXE), program + QStringLiteral("/nardex1"));
}

// A member of a BIG archive, taken out by nardex1 (empty when it has none).
inline QByteArray packMember(const QString& archive, const QString& entry) {
    QTemporaryDir scratch;
    const QString out = scratch.filePath(QStringLiteral("member"));
    QProcess::execute(QStringLiteral(NARDEX1_EXE), {QStringLiteral("/e"), archive, entry, out});
    return readAll(out);
}

// A team's picture collection k<id>.fsh as kits.big holds it.
inline QByteArray teamPictures(const QString& kitsBig, int id) {
    QTemporaryDir scratch;
    const QString pack = scratch.filePath(QStringLiteral("pack.big"));
    writeAll(pack, packMember(kitsBig, QStringLiteral("data/gui/kits/k%1.big").arg(id)));
    return packMember(pack, QStringLiteral("k%1.fsh").arg(id));
}

// The bytes of image `name` of a picture collection as they stand, its record and what is attached
// to it up to the minikit stride (empty when absent).
inline QByteArray collectionRecord(const QByteArray& fsh, const QByteArray& name) {
    if (fsh.size() < 16 || !fsh.startsWith("SHPI")) return QByteArray();
    const quint32 count = qFromLittleEndian<quint32>(fsh.constData() + 8);
    for (quint32 i = 0; i < count && 16 + 8 * qsizetype(i) + 8 <= fsh.size(); ++i) {
        const char* entry = fsh.constData() + 16 + 8 * i;
        if (QByteArray(entry, 4) == name)
            return fsh.mid(qFromLittleEndian<quint32>(entry + 4), qsizetype(kittools::fsh::minikitstride));
    }
    return QByteArray();
}

// The 32-bit image `name` of a picture collection, without its alpha (null when absent).
inline QImage collectionPicture(const QByteArray& fsh, const QByteArray& name) {
    if (fsh.size() < 16 || !fsh.startsWith("SHPI")) return QImage();
    const quint32 count = qFromLittleEndian<quint32>(fsh.constData() + 8);
    for (quint32 i = 0; i < count && 16 + 8 * qsizetype(i) + 8 <= fsh.size(); ++i) {
        const char* entry = fsh.constData() + 16 + 8 * i;
        if (QByteArray(entry, 4) != name) continue;
        const kittools::Bytes bytes(fsh.begin(), fsh.end());
        kittools::RgbaImage picture;
        if (!kittools::readBgraRecord(bytes, qFromLittleEndian<quint32>(entry + 4), picture)) return QImage();
        return opaqueImage(picture);
    }
    return QImage();
}

// A plain bitmap of one colour, the size of a kit picture.
inline QString writePlainBitmap(const QString& path, QColor colour, QSize size = QSize(128, 256)) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QDir().mkpath(QFileInfo(path).absolutePath());
    image.save(path, "BMP");
    return path;
}

} // namespace lwtest
