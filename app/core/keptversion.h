// A file's current version kept under a second name (a hard link beside it), so that a change a
// later step cannot complete can be undone by putting the kept version back. The link bears the
// durable save helper's temporary name and is locked while kept, so no save's clean-up takes it,
// and one that a killed program left behind is removed by the next save into the folder.
#pragma once

#include "gameformats/result.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <string>

namespace lw {

// Which file a name leads to and how it stands: a replacement through a rename is another file, a
// change in place another size or time.
struct FileVersion {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedNs = 0;
    bool operator==(const FileVersion&) const = default;
};
// None when nothing can be found under `path`.
std::optional<FileVersion> fileVersion(const QString& path);

// Why a kept version was not put back over a later version.
struct PutBackFailure {
    bool changedSince = false; // another program changed the file after the version noted
    QString reason;
};

class KeptVersion {
public:
    // Keeps the file at `path` as it stands now. Where no hard link can be made (a file system
    // without them, no such file), nothing is kept: kept() tells.
    explicit KeptVersion(const QString& path);
    // Removes the second name when the kept version was not put back.
    ~KeptVersion();
    KeptVersion(const KeptVersion&) = delete;
    KeptVersion& operator=(const KeptVersion&) = delete;

    bool kept() const { return fd_ >= 0; }

    // Renames the kept version over the file and flushes the folder; the reason when it fails
    // (the file then stays as it is now, and the kept version stays until this ends).
    [[nodiscard]] Result<void, QString> restore();
    // The same under the file's change lock, and only while the file is still `written` (the
    // version this program's later step left): another program's change since then stays.
    [[nodiscard]] Result<void, PutBackFailure> restoreOver(const std::optional<FileVersion>& written);

private:
    void release();

    QString path_;
    std::string link_;
    int fd_ = -1; // open on the kept version and locked, while it is kept
};

} // namespace lw
