// The program-wide job lock.
#include "frame/joblock.h"

#include "core/folders.h"
#include "frame/dialogs.h"
#include "frame/launcher.h"
#include "host/durablesave.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <unistd.h>

namespace lw {

namespace {
QString running; // the job that holds the lock, empty when none
bool locked = false;
} // namespace

JobLock::JobLock(const QString& job) {
    if (locked || quitPending()) return;
    locked = held_ = true;
    running = job;
}

JobLock::~JobLock() {
    if (folderLock_ >= 0) ::close(folderLock_);
    if (!held_) return;
    locked = false;
    running.clear();
}

QString gameFolderLockFile() {
    return QDir(programFolder()).filePath(QStringLiteral("loomwright.lock"));
}

JobLock::FolderWait JobLock::holdGameFolder() {
    if (folderLock_ >= 0) return FolderWait::Taken;
    const QByteArray name = QFile::encodeName(gameFolderLockFile());
    // A folder that takes no file takes no job's files either: the job says why itself.
    const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return FolderWait::Taken;
    const std::string awaited = "another program's kit job in '" +
                                QFile::encodeName(QDir::toNativeSeparators(programFolder())).toStdString() + "'";
    switch (durable::lockWithin(fd, durable::changeLockWait(), awaited)) {
    case durable::LockWait::Taken: folderLock_ = fd; return FolderWait::Taken;
    case durable::LockWait::NoLocks: ::close(fd); return FolderWait::Taken;
    case durable::LockWait::TimedOut: ::close(fd); return FolderWait::TimedOut;
    case durable::LockWait::GivenUp: break;
    }
    ::close(fd);
    return FolderWait::Ended;
}

bool JobLock::busy() {
    return locked;
}

QString JobLock::runningJob() {
    return running;
}

bool refuseJob(const JobLock& lock, QWidget* parent) {
    if (lock.held()) return false;
    if (!quitPending())
        dialogs().MsgBox(parent,
                         QStringLiteral("%1 is still running: wait until it has ended.").arg(JobLock::runningJob()),
                         MsgButtons::Ok, MsgIcon::Exclamation);
    return true;
}

bool refuseFolderJob(JobLock& lock, QWidget* parent) {
    const JobLock::FolderWait wait = lock.holdGameFolder();
    if (wait == JobLock::FolderWait::Taken) return false;
    if (wait == JobLock::FolderWait::TimedOut && !quitPending())
        dialogs().MsgBox(parent,
                         QStringLiteral("Another program's kit job in this game folder went on for more than %1 s: "
                                        "nothing was changed. Try again once it has ended.")
                             .arg(double(durable::changeLockWait().count()) / 1000),
                         MsgButtons::Ok, MsgIcon::Exclamation);
    return true;
}

} // namespace lw
