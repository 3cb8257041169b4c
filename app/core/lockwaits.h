// Locks that other programs hold on the game's files: how every wait for one pauses (the windows
// keep their event loop running meanwhile), and the game folder's kit-job lock, which every
// program on one game folder takes while a kit job runs.
#pragma once

#include <QString>

#include <chrono>

namespace lw {

// What a lock does while another program holds it. Installed for the whole process; without
// one a wait sleeps.
class LockPauses {
public:
    virtual ~LockPauses() = default;
    // One pause of the wait for `awaited` ("another program's change in '/x'"); false gives the
    // wait up.
    virtual bool pause(const QString& awaited, std::chrono::milliseconds length) = 0;
    // The wait that paused is over, whether the lock was had or not.
    virtual void waited() = 0;
};
void installLockPauses(LockPauses& pauses);

// How long a change of a game file, or a kit job, waits for another program.
std::chrono::milliseconds changeLockWait();

// The lock file of the game folder's kit jobs, in the program folder.
QString gameFolderLockFile();

class GameFolderLock {
public:
    GameFolderLock() = default;
    ~GameFolderLock();
    GameFolderLock(const GameFolderLock&) = delete;
    GameFolderLock& operator=(const GameFolderLock&) = delete;

    enum class Wait {
        Taken,    // held until this ends (or nothing to hold: a folder that takes no lock file)
        TimedOut, // another program's kit job went on past changeLockWait()
        GivenUp,  // the pauses gave the wait up
    };
    // Takes the lock, waiting for another program's kit job as a change waits for another
    // program's change.
    Wait take();
    // Lets the lock go before this ends.
    void release();

private:
    int fd_ = -1;
};

} // namespace lw
