// The renderer's two script files in the data folder's "cmn\be": the preview writes the view
// into "drcscr.bin" and the kit class into "drcscr.big", one byte at fixed offsets. The files
// keep their length and are replaced whole through the durable save.
#pragma once

#include "gameformats/result.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <span>

namespace lw::rendererscript {

extern const char* const viewFile;     // "\cmn\be\drcscr.bin"
extern const char* const kitClassFile; // "\cmn\be\drcscr.big"
extern const std::array<qint64, 2> viewOffsets;
extern const std::array<qint64, 4> kitClassOffsets;

// View values of the four view buttons.
extern const int frontView, view144, view159, view145;

// Sets the byte at every offset to `value`; false, with `bytes` unchanged, when any offset lies
// beyond the end.
[[nodiscard]] bool patchBytes(QByteArray& bytes, std::span<const qint64> offsets, quint8 value);

// Whether the file at `path` can take the bytes; the reason when not (missing, unreadable, too short).
[[nodiscard]] Result<void, QString> checkScriptFile(const QString& path, std::span<const qint64> offsets);
// Reads the file, sets the bytes and replaces it, holding the file's change lock from the read to
// the replacement; the reason when it fails (the file is then as it was).
[[nodiscard]] Result<void, QString> patchScriptFile(const QString& path, std::span<const qint64> offsets, quint8 value);

} // namespace lw::rendererscript
