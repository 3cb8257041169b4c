// One job at a time for the whole program: MAKE A KIT, the preview, the export, the minikit import
// and an upload each hold the job lock while they run, so no second job writes the game's files
// or the program folder meanwhile, and none starts once "End Program" is pending. The kit jobs
// share working files in the program folder, so they also hold the game folder's job lock, which
// every program on that folder takes: one kit job at a time per game folder.
#pragma once

#include "core/lockwaits.h"

#include <QString>

class QWidget;

namespace lw {

class JobLock {
public:
    // Takes the lock when it is free and no quit is pending; held() tells.
    explicit JobLock(const QString& job);
    ~JobLock();
    JobLock(const JobLock&) = delete;
    JobLock& operator=(const JobLock&) = delete;

    bool held() const { return held_; }

    // How the wait for the game folder's job lock ended.
    enum class FolderWait {
        Taken,    // held until this lock ends (or nothing to hold: a folder without the lock file)
        TimedOut, // another program's kit job went on past the wait
        Ended,    // "End Program" ended the wait
    };
    // Takes the game folder's job lock beside this one, waiting as a change of a game file waits
    // for another program (the windows stay live meanwhile).
    FolderWait holdGameFolder();
    // Lets the game folder's job lock go once the job has done its work, so that another
    // program's kit job need not wait while this one's outcome is shown.
    void releaseGameFolder() { folder_.release(); }

    // Whether any job runs, and which.
    static bool busy();
    static QString runningJob();

private:
    bool held_ = false;
    GameFolderLock folder_;
};

// For a job's click procedure: true when `lock` was not taken, after telling the user which job
// runs (nothing is said once "End Program" is pending).
bool refuseJob(const JobLock& lock, QWidget* parent);

// For a kit job's click procedure, once `lock` is held: true when the game folder's job lock
// could not be had, after telling the user why (nothing is said once "End Program" is pending).
bool refuseFolderJob(JobLock& lock, QWidget* parent);

} // namespace lw
