// The export's graft of FSH pixels into a DDS template.
#include "core/kitexportgraft.h"

#include <algorithm>
#include <cstring>

namespace lw::kitexport {

// Chooses a DDS template by the length of the kit texture, then lays the texture's pixels over
// everything behind that template's header. The caller picks the size class first, loads the
// template it names and passes both to the graft, which works in memory only.
const char* const fshCopy = "conversion.fsh";
const char* const ddsBuilt = "conversiona.dds";
const char* const pictureFile = "test.tga";

namespace {
constexpr qint64 classBoundary = 88000;
constexpr SizeClass smallKit{"conversion.dds", 87529};
constexpr SizeClass largeKit{"conversion2GK.dds", 349673};
} // namespace

std::optional<SizeClass> sizeClassOf(qint64 fshLength) {
    if (fshLength < classBoundary) return smallKit;
    if (fshLength > classBoundary) return largeKit;
    return std::nullopt;
}

Result<QByteArray, QString> graftDds(const QByteArray& fsh, const QByteArray& ddsTemplate, const SizeClass& sizeClass) {
    if (fsh.size() < fshBytesNeeded(sizeClass))
        return fail(QStringLiteral("The kit texture is cut short: it has %1 bytes, %2 are needed.")
                        .arg(fsh.size())
                        .arg(fshBytesNeeded(sizeClass)));
    if (ddsTemplate.size() < ddsHeaderSize)
        return fail(QStringLiteral("The DDS template %1 is cut short: it has %2 bytes, its header needs %3.")
                        .arg(QLatin1String(sizeClass.ddsTemplate))
                        .arg(ddsTemplate.size())
                        .arg(ddsHeaderSize));
    // Zero-filled first, so a template shorter than the class leaves no undefined bytes; a longer
    // one is cut to the class's length.
    QByteArray dds(sizeClass.ddsLength, '\0');
    std::memcpy(dds.data(), ddsTemplate.constData(), std::size_t(std::min<qint64>(ddsTemplate.size(), dds.size())));
    // Reading starts at FSH byte 128 - 80 = 48. The small class copies 87529 - 128 = 87401 bytes,
    // ending just at the 87449 checked above.
    std::memcpy(dds.data() + ddsHeaderSize, fsh.constData() + ddsHeaderSize - fshToDds,
                std::size_t(sizeClass.ddsLength - ddsHeaderSize));
    return dds;
}

} // namespace lw::kitexport
