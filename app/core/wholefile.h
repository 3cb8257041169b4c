// Whole files of the game and the program folder as byte arrays: read in one go, and replaced
// through the durable save helper (temporary file beside the target, checked writes, fsync,
// rename), so a failed write leaves the old file.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace lw {

// The file's bytes; none when it cannot be opened or read.
std::optional<QByteArray> readWhole(const QString& path);

// Replaces `path` by `bytes`; empty on success, else the reason.
QString saveWhole(const QString& path, const QByteArray& bytes);

// Replaces `to` by the bytes of `from`; a copy of a file onto itself leaves it alone. Empty on
// success, else the reason.
QString copyWhole(const QString& from, const QString& to);

// Whether a new file can be made in `folder`: one is made there through the save's file layer and
// removed again. Empty when it can, else the reason.
QString checkFolderTakesFiles(const QString& folder);

// Deletes the file at `path` when there is one; false when it is there and could not be deleted.
bool removeIfPresent(const QString& path);

// Renames `from` over `to` (replacing it) and flushes the folder; empty on success, else the reason.
QString renameOver(const QString& from, const QString& to);

} // namespace lw
