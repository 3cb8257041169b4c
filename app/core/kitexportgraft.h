// The export's graft: the DXT1 pixels of a kit texture (FSH, pixels from byte 48) put behind the
// 128-byte header of a shipped DDS template, so the converter can read the kit as a DDS file.
#pragma once

#include "gameformats/result.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace lw::kitexport {

// Working files in the program folder.
extern const char* const fshCopy;     // "conversion.fsh": the kit texture taken out of the game
extern const char* const ddsBuilt;    // "conversiona.dds": the graft, the converter's input
extern const char* const pictureFile; // "test.tga": the converter's output

struct SizeClass {
    const char* ddsTemplate; // "conversion.dds" (512 x 256) or "conversion2GK.dds" (1024 x 512)
    qint64 ddsLength;        // 87529 or 349673: one byte beyond the DDS the pixels fill
};

constexpr qint64 ddsHeaderSize = 128;
constexpr qint64 fshToDds = 80; // DDS byte i is FSH byte i - 80

// The class of a texture of `fshLength` bytes: small below 88000, large above, none at 88000.
std::optional<SizeClass> sizeClassOf(qint64 fshLength);
// FSH bytes the graft reads: 87449 small, 349593 large.
constexpr qint64 fshBytesNeeded(const SizeClass& c) {
    return c.ddsLength - fshToDds;
}

// The DDS of the class: the template's bytes (zero beyond its end) with bytes 128 onward taken
// from the FSH. Refuses an FSH shorter than the graft reads and a template without its header.
Result<QByteArray, QString> graftDds(const QByteArray& fsh, const QByteArray& ddsTemplate, const SizeClass& sizeClass);

} // namespace lw::kitexport
