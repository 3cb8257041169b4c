// The renderer's two script files in the data folder's "cmn\be": the preview writes the view
// into "drcscr.bin" and the kit class into "drcscr.big", one byte at fixed offsets. The files
// keep their length and are replaced whole through the durable save.
#pragma once

#include <QByteArray>
#include <QString>

#include <span>

namespace lw::rendererscript {

extern const char* const viewFile;     // "\cmn\be\drcscr.bin"
extern const char* const kitClassFile; // "\cmn\be\drcscr.big"
constexpr qint64 viewOffsets[] = {5056, 5076};
constexpr qint64 kitClassOffsets[] = {1549, 3173, 4797, 6421};

// View values of the four view buttons.
constexpr int frontView = 143, view144 = 144, view159 = 159, view145 = 145;

// Sets the byte at every offset to `value`; false, with `bytes` unchanged, when any offset lies
// beyond the end.
bool patchBytes(QByteArray& bytes, std::span<const qint64> offsets, quint8 value);

// The reason the file at `path` cannot take the bytes (missing, unreadable, too short), or empty.
QString checkScript(const QString& path, std::span<const qint64> offsets);
// Reads the file, sets the bytes and replaces it; empty on success, else the reason (the file
// is then as it was).
QString writeScriptBytes(const QString& path, std::span<const qint64> offsets, quint8 value);

} // namespace lw::rendererscript
