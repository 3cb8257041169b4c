// Building the kit texture from the DDS and the template.
#include "core/kitfsh.h"

#include "gameformats/dds.h"
#include "gameformats/fshlayout.h"

#include <string>

namespace lw {

namespace {

// Derives the expected sizes and offsets of both kit classes from the format library's layouts,
// and everything else here measures against them. A bitmap's size selects the class, the DDS made
// from it is checked against that class, and the build then puts its pixels into a copy of the
// class's template and writes fresh random digits. The check is a separate step that the build
// does not repeat, so callers run it first.
KitClassLayout layoutOf(const kittools::KitTextureLayout& fsh, const char* templateName) {
    const qint64 dds = qint64(kittools::dds::headersize + kittools::dxt1ChainSize(fsh.width, fsh.height));
    return {QSize(fsh.width, fsh.height), dds, qint64(fsh.total), qint64(fsh.digitsat), templateName};
}

// The DDS header in front of the data; the data land this much further down in the FSH.
constexpr qint64 ddsDataAt = qint64(kittools::dds::headersize);
constexpr qint64 fshDataAt = qint64(kittools::fsh::kitpixelsat);

} // namespace

const KitClassLayout& kitClassLayout(KitClass kitClass) {
    // Built once on the first call and kept until the program ends, so the returned references
    // stay valid.
    static const KitClassLayout normal = layoutOf(kittools::template0Layout(), "template0.fsh");
    static const KitClassLayout big = layoutOf(kittools::template1Layout(), "template1.fsh");
    return kitClass == KitClass::Big ? big : normal;
}

std::optional<KitClass> kitClassOfBitmap(const QSize& size) {
    for (KitClass c : {KitClass::Normal, KitClass::Big}) {
        // Both sides must match exactly; a bitmap of any other size, or with its sides swapped,
        // has no class.
        if (kitClassLayout(c).bitmap == size) return c;
    }
    return std::nullopt;
}

Result<void, QString> checkKitDds(const QByteArray& dds, KitClass kitClass) {
    const KitClassLayout& layout = kitClassLayout(kitClass);
    // The exact length comes first, so a truncated file is reported as such before its header is
    // read.
    if (dds.size() != layout.ddsLength)
        return fail(
            QStringLiteral("camiseta.dds is %1 bytes long instead of %2").arg(dds.size()).arg(layout.ddsLength));
    const Result<kittools::Dxt1Info> info =
        kittools::readDxt1Header(reinterpret_cast<const std::uint8_t*>(dds.constData()), std::size_t(dds.size()));
    if (!info)
        return fail(QStringLiteral("camiseta.dds is no DXT1 texture (%1)").arg(QString::fromStdString(info.error())));
    if (QSize(info->width, info->height) != layout.bitmap)
        return fail(QStringLiteral("camiseta.dds is %1x%2 pixels instead of %3x%4")
                        .arg(info->width)
                        .arg(info->height)
                        .arg(layout.bitmap.width())
                        .arg(layout.bitmap.height()));
    return {};
}

Result<QByteArray, QString> BuildKitFsh(KitClass kitClass, const QByteArray& dds, const QByteArray& templateBytes,
                                        const std::function<double()>& random) {
    const KitClassLayout& layout = kitClassLayout(kitClass);
    // Only a shorter template is refused; extra bytes at the end of a longer one are dropped when
    // it is copied below.
    if (templateBytes.size() < layout.fshLength)
        return fail(QStringLiteral("%1 is %2 bytes long instead of %3")
                        .arg(QLatin1String(layout.templateName))
                        .arg(templateBytes.size())
                        .arg(layout.fshLength));
    // The copy runs one byte past the data: a DDS of the class's length ends one short of it, so
    // a zero lands there, where the template holds the zero after its pixels.
    QByteArray data(layout.ddsLength + 1 - ddsDataAt, '\0');
    // Limits the copy at both ends: a DDS shorter than its header gives 0 instead of a negative
    // count, and one that is too long cannot run past the buffer.
    const qint64 available = qMin<qint64>(qMax<qint64>(dds.size() - ddsDataAt, 0), data.size());
    if (available > 0) std::copy_n(dds.constData() + ddsDataAt, available, data.data());

    QByteArray fsh = templateBytes.left(layout.fshLength);
    // Takes out as many bytes as it puts in, so the file keeps its length and the digit offset
    // used next still holds.
    fsh.replace(fshDataAt, data.size(), data);
    for (int k = 0; k < int(kittools::fsh::kitdigits); ++k) {
        // A random value of 0.37 gives digit 3; the bound matters for a source that returns 1.0,
        // where 10 would become a character past '9'.
        const int digit = qBound(0, int(10 * random()), 9);
        fsh[layout.digitsAt + k] = char('0' + digit);
    }
    return fsh;
}

bool archiveNeedsRebuild(qint64 originalKitSize, KitClass newClass, bool forceRebuild) {
    // A rebuild is due when the kit being replaced had the length of the opposite class: a big kit
    // going in asks for the normal length, and the reverse. Any other length needs one only when
    // forced.
    const bool otherClassIsBig = newClass == KitClass::Normal;
    return forceRebuild || originalKitSize == qint64(kittools::gameKitLayout(otherClassIsBig).total);
}

} // namespace lw
