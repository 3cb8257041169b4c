// The program-wide job lock.
#include "frame/joblock.h"

#include "frame/dialogs.h"
#include "frame/launcher.h"

namespace lw {

namespace {
QString running; // the job that holds the lock, empty when none
// This flag decides, not the name: a job given an empty name still holds the lock.
bool locked = false;
} // namespace

JobLock::JobLock(const QString& job) {
    // A refused lock keeps held_ false and leaves the holder's name in place for refuseJob to
    // show.
    if (locked || quitPending()) return;
    locked = held_ = true;
    running = job;
}

JobLock::~JobLock() {
    // A refused lock may end while the holder still runs; clearing the state here would let
    // another job start beside it.
    if (!held_) return;
    locked = false;
    running.clear();
}

JobLock::FolderWait JobLock::holdGameFolder() {
    switch (folder_.take()) {
    case GameFolderLock::Wait::Taken: return FolderWait::Taken;
    case GameFolderLock::Wait::TimedOut: return FolderWait::TimedOut;
    case GameFolderLock::Wait::GivenUp: break;
    }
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
    // With a quit pending the lock is refused even when no job runs, and the message would have no
    // name to show.
    if (!quitPending())
        dialogs().MsgBox(parent,
                         QStringLiteral("%1 is still running: wait until it has ended.").arg(JobLock::runningJob()),
                         MsgButtons::Ok, MsgIcon::Exclamation);
    return true;
}

bool refuseFolderJob(JobLock& lock, QWidget* parent) {
    const JobLock::FolderWait wait = lock.holdGameFolder();
    if (wait == JobLock::FolderWait::Taken) return false;
    // Ended is silent but still refuses the job. Dividing as double keeps fractions: a count of
    // 2500 shows as 2.5.
    if (wait == JobLock::FolderWait::TimedOut && !quitPending())
        dialogs().MsgBox(parent,
                         QStringLiteral("Another program's kit job in this game folder went on for more than %1 s: "
                                        "nothing was changed. Try again once it has ended.")
                             .arg(double(changeLockWait().count()) / 1000),
                         MsgButtons::Ok, MsgIcon::Exclamation);
    return true;
}

} // namespace lw
