// Another program's kit job on the game folder: a child process that holds the game folder's job
// lock for a while.
#pragma once

#include "frame/joblock.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace lwtest {

class OtherKitJob {
public:
    // Returns once the child holds the lock (or after 10 s, when it could not take it).
    explicit OtherKitJob(double seconds) {
        holder_.start(QStringLiteral("flock"),
                      {lw::gameFolderLockFile(), QStringLiteral("sleep"), QString::number(seconds)});
        QElapsedTimer clock;
        clock.start();
        while (!held() && clock.elapsed() < 10000) QTest::qWait(5);
    }
    ~OtherKitJob() {
        holder_.kill();
        holder_.waitForFinished();
    }
    OtherKitJob(const OtherKitJob&) = delete;
    OtherKitJob& operator=(const OtherKitJob&) = delete;

    // Whether a program holds the lock now.
    static bool held() {
        const int fd = ::open(QFile::encodeName(lw::gameFolderLockFile()).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return false;
        const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        ::close(fd);
        return !free;
    }

private:
    QProcess holder_;
};

} // namespace lwtest
