// Another program changing a file the way every writer of game files and packs does: a child
// process takes the file's change lock (on its folder), holds it for a while, then puts its own
// version in place through a rename. The child makes system calls only.
#pragma once

#include <chrono>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace nardex::test {

class OtherWriter {
public:
    // Returns once the child holds the lock. Without `bytes` it only holds the lock until it is
    // ended (when this object goes).
    OtherWriter(const std::string& target, std::optional<std::string> bytes, std::chrono::milliseconds hold) {
        const std::string folder = target.substr(0, target.find_last_of('/') + 1) + ".";
        const std::string temp = target + ".other";
        int ready[2];
        if (::pipe(ready) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
            if (fd < 0 || ::flock(fd, LOCK_EX) != 0) ::_exit(2);
            if (::write(ready[1], "L", 1) != 1) ::_exit(2);
            struct timespec pause {
                static_cast<time_t>(hold.count() / 1000), static_cast<long>(hold.count() % 1000) * 1000000
            };
            while (::nanosleep(&pause, &pause) != 0) {}
            if (!bytes) ::_exit(0);
            int out = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (out < 0 || ::write(out, bytes->data(), bytes->size()) != ssize_t(bytes->size()) || ::close(out) != 0 ||
                ::rename(temp.c_str(), target.c_str()) != 0)
                ::_exit(3);
            ::_exit(0);
        }
        ::close(ready[1]);
        char c = 0;
        locked_ = pid_ > 0 && ::read(ready[0], &c, 1) == 1;
        ::close(ready[0]);
    }
    ~OtherWriter() {
        if (pid_ <= 0) return;
        if (!finished_) ::kill(pid_, SIGKILL);
        wait();
    }
    OtherWriter(const OtherWriter&) = delete;
    OtherWriter& operator=(const OtherWriter&) = delete;

    bool locked() const { return locked_; }
    // Waits for the child; true when it put its version in place (or only held the lock) and ended.
    bool wait() {
        if (finished_) return ok_;
        int status = 0;
        finished_ = true;
        ok_ = ::waitpid(pid_, &status, 0) == pid_ && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        return ok_;
    }

private:
    pid_t pid_ = -1;
    bool locked_ = false;
    bool finished_ = false;
    bool ok_ = false;
};

// Whether another change of a file in `folder` could take its lock now (false while a lock of this
// process or another holds it).
inline bool lockable(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return false;
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return free;
}

} // namespace nardex::test
