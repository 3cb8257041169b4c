// Whole files of the game and the program folder as byte arrays: read in one go, and replaced
// through the durable save helper (temporary file beside the target, checked writes, fsync,
// rename), so a failed write leaves the old file.
#pragma once

#include "gameformats/result.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace durable {
class ChangeLock;
}

namespace lw {

// The file's bytes; none when it cannot be opened or read.
std::optional<QByteArray> readWhole(const QString& path);

// Replaces `path` by `bytes`; the reason when it fails.
[[nodiscard]] Result<void, QString> replaceWhole(const QString& path, const QByteArray& bytes);

// Replaces `to` by the bytes of `from`; a copy of a file onto itself leaves it alone.
[[nodiscard]] Result<void, QString> replaceByCopy(const QString& from, const QString& to);

// Whether a new file can be made in `folder`: one is made there through the save's file layer and
// removed again. The reason when it cannot.
[[nodiscard]] Result<void, QString> checkFolderTakesFiles(const QString& folder);

// Deletes the file at `path` when there is one; false when it is there and could not be deleted.
[[nodiscard]] bool removeIfPresent(const QString& path);

// Takes `lock` for a change of `path`, to be held from its read until the new version is in place;
// the reason when another program's change goes on past the wait.
[[nodiscard]] Result<void, QString> lockForChange(durable::ChangeLock& lock, const QString& path);

// Working files of one job, which the next job makes again: written new through the save helper
// with every write and the close checked, renamed, never flushed. The system's reason when
// a step fails.
[[nodiscard]] Result<void, QString> writeScratch(const QString& path, const QByteArray& bytes);
[[nodiscard]] Result<void, QString> renameScratch(const QString& from, const QString& to);
// The environment entry that tells a tool started for a job that its saves into `folder` are
// scratch: written with every check but not flushed.
QString scratchFolderEntry(const QString& folder);

// Renames `from` over `to` (replacing it) and flushes the folder.
[[nodiscard]] Result<void, QString> replaceByRename(const QString& from, const QString& to);

} // namespace lw
