// One job at a time for the whole program: MAKE A KIT, the preview, the export, the minikit import
// and an upload each hold the job lock while they run, so no second job writes the game's files
// or the program folder meanwhile, and none starts once "End Program" is pending.
#pragma once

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

    // Whether any job runs, and which.
    static bool busy();
    static QString runningJob();

private:
    bool held_ = false;
};

// For a job's click procedure: true when `lock` was not taken, after telling the user which job
// runs (nothing is said once "End Program" is pending).
bool refuseJob(const JobLock& lock, QWidget* parent);

} // namespace lw
