// The program-wide job lock.
#include "frame/joblock.h"

#include "frame/dialogs.h"
#include "frame/launcher.h"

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
    if (!held_) return;
    locked = false;
    running.clear();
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

} // namespace lw
