// Lock waits over the durable save's lock, and the game folder's kit-job lock file.
#include "core/lockwaits.h"

#include "core/folders.h"
#include "host/durablesave.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <unistd.h>

namespace lw {

namespace {

class Pauses : public durable::LockWaiter {
public:
    LockPauses* pauses = nullptr;
    // `pauses` is dereferenced unchecked, so it must be set before the waiter is installed.
    bool pause(const std::string& awaited, std::chrono::milliseconds length) override {
        return pauses->pause(QString::fromStdString(awaited), length);
    }
    void waited() override { pauses->waited(); }
};

} // namespace

void installLockPauses(LockPauses& pauses) {
    // Static, because the durable save keeps using the pointer after this returns. A second call
    // redirects the same waiter. The LockPauses object is only referenced, so it must outlive
    // every wait.
    static Pauses waiter;
    waiter.pauses = &pauses;
    durable::setLockWaiter(&waiter);
}

std::chrono::milliseconds changeLockWait() {
    return durable::changeLockWait();
}

QString gameFolderLockFile() {
    return QDir(programFolder()).filePath(QStringLiteral("loomwright.lock"));
}

GameFolderLock::~GameFolderLock() {
    release();
}

void GameFolderLock::release() {
    // Closing the descriptor is what drops the lock; the file itself stays in the folder.
    // Resetting fd_ makes a second release, such as the destructor's after an explicit one, do
    // nothing.
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

GameFolderLock::Wait GameFolderLock::take() {
    // Taking again while the lock is held succeeds at once, without opening the file a second
    // time.
    if (fd_ >= 0) return Wait::Taken;
    // A folder that takes no file takes no job's files either: the job says why itself.
    const int fd =
        ::open(QFile::encodeName(gameFolderLockFile()).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return Wait::Taken;
    const std::string awaited = "another program's kit job in '" +
                                QFile::encodeName(QDir::toNativeSeparators(programFolder())).toStdString() + "'";
    switch (durable::lockWithin(fd, durable::changeLockWait(), awaited)) {
    // Only here does the object keep the descriptor; the other outcomes close it, so release()
    // finds nothing to do.
    case durable::LockWait::Taken: fd_ = fd; return Wait::Taken;
    // Reported as Taken although nothing is held, so the job goes ahead without a lock.
    case durable::LockWait::NoLocks: ::close(fd); return Wait::Taken;
    case durable::LockWait::TimedOut: ::close(fd); return Wait::TimedOut;
    case durable::LockWait::GivenUp: break;
    }
    ::close(fd);
    return Wait::GivenUp;
}

} // namespace lw
