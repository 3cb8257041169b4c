// Keeping a file's version under a locked hard link, and putting it back.
#include "core/keptversion.h"

#include "core/wholefile.h"
#include "host/durablesave.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lw {

namespace {

// Holds on to a file's present content by giving it a second, randomly named hard link in the same
// folder and locking it. Putting it back renames that link over the path, which works because a
// file replaced by rename leaves the old one alive under the link. The open descriptor stands for
// the whole state: while it is valid, link and lock exist, and release ends all three together.
std::string linkName(const QString& folder) {
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string name = QFile::encodeName(folder).toStdString() + "/" + durable::tempPrefix;
    for (int i = 0; i < 6; ++i) name += letters[QRandomGenerator::global()->bounded(int(sizeof letters) - 1)];
    return name;
}

} // namespace

std::optional<FileVersion> fileVersion(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return std::nullopt;
    // Seconds and nanoseconds become one number, so two writes within the same second can still
    // differ.
    return FileVersion{std::uint64_t(st.st_dev), std::uint64_t(st.st_ino), std::int64_t(st.st_size),
                       std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

KeptVersion::KeptVersion(const QString& path) : path_(path) {
    const QByteArray file = QFile::encodeName(path);
    const QString folder = QFileInfo(path).absolutePath();
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = linkName(folder);
        // Following symbolic links makes the new name lead to the file itself; otherwise the link
        // would be what is kept.
        if (::linkat(AT_FDCWD, file.constData(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) != 0) {
            // Only a name already taken is worth another random try; other errors end with nothing
            // kept.
            if (errno == EEXIST) continue;
            return;
        }
        const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            ::unlink(name.c_str());
            return;
        }
        const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        if (locked && durable::sameFile(fd, name)) {
            fd_ = fd;
            link_ = std::move(name);
            return;
        }
        // Not locked: someone else holds the file; keep nothing. Locked but gone: a save's
        // clean-up took the name before the lock was held; make another.
        if (!locked && durable::sameFile(fd, name)) ::unlink(name.c_str());
        ::close(fd);
        if (!locked) return;
    }
}

KeptVersion::~KeptVersion() {
    release();
}

void KeptVersion::release() {
    // Makes a second call harmless, as when the destructor runs after a successful restore.
    if (fd_ < 0) return;
    if (durable::sameFile(fd_, link_)) ::unlink(link_.c_str()); // while still locked
    ::close(fd_);
    fd_ = -1;
    link_.clear();
}

Result<void, QString> KeptVersion::restore() {
    if (!kept()) return fail(QStringLiteral("no earlier version of '%1' was kept").arg(path_));
    // A failure returns before release, so link and lock survive and the restore can be tried
    // again.
    if (auto renamed = replaceByRename(QFile::decodeName(link_.c_str()), path_); !renamed) return renamed;
    // A rename between two names of one file leaves both: the second one goes now.
    release();
    return {};
}

Result<void, PutBackFailure> KeptVersion::restoreOver(const std::optional<FileVersion>& written) {
    durable::ChangeLock lock;
    if (const auto locked = lockForChange(lock, path_); !locked) return fail(PutBackFailure{false, locked.error()});
    // Compared only under the lock, which is held until the rename is done. With no noted version,
    // or the file gone, the path is left alone too.
    if (!written || fileVersion(path_) != written)
        return fail(PutBackFailure{true, QStringLiteral("another program changed it meanwhile")});
    if (auto restored = restore(); !restored) return fail(PutBackFailure{false, restored.error()});
    return {};
}

} // namespace lw
