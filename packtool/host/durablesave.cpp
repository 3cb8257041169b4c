// Durable replacement of a file through a locked temporary file, a flush to disk and a rename.
#include "host/durablesave.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <thread>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace durable {

namespace {

FileLayer*& installed() {
    static FileLayer system;
    static FileLayer* layer = &system;
    return layer;
}

std::string folderOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

bool startsWith(const char* name, const char* prefix) {
    return std::strncmp(name, prefix, std::strlen(prefix)) == 0;
}

} // namespace

bool sameFile(int fd, const std::string& name) {
    struct stat a = {}, b = {};
    return ::fstat(fd, &a) == 0 && ::lstat(name.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

int FileLayer::createTemp(std::string& pattern) {
    if (pattern.ends_with("XXXXXX")) return ::mkostemp(pattern.data(), O_CLOEXEC);
    return ::open(pattern.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
}

int FileLayer::open(const std::string& name) {
    return ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
}

ssize_t FileLayer::read(int fd, void* data, std::size_t size, std::uint64_t offset) {
    return ::pread(fd, data, size, static_cast<off_t>(offset));
}

ssize_t FileLayer::write(int fd, const void* data, std::size_t size) {
    return ::write(fd, data, size);
}

ssize_t FileLayer::copyRange(int from, std::uint64_t offset, int to, std::size_t size) {
    auto in = static_cast<loff_t>(offset);
    return ::copy_file_range(from, &in, to, nullptr, size, 0);
}

int FileLayer::fsync(int fd) {
    return ::fsync(fd);
}

int FileLayer::startWriteback(int fd) {
    return ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
}

int FileLayer::close(int fd) {
    return ::close(fd);
}

int FileLayer::rename(const std::string& from, const std::string& to) {
    return ::rename(from.c_str(), to.c_str());
}

int FileLayer::syncFolder(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return -1;
    int r = ::fsync(fd);
    int err = errno;
    ::close(fd);
    if (r != 0 && err == EINVAL) return 0; // some file systems cannot flush a folder
    errno = err;
    return r;
}

FileLayer& fileLayer() {
    return *installed();
}

ScopedFileLayer::ScopedFileLayer(FileLayer& layer) : saved_(installed()) {
    installed() = &layer;
}

ScopedFileLayer::~ScopedFileLayer() {
    installed() = saved_;
}

namespace {

// Removes `name` when it is a regular file that no live writer holds. A live writer holds its lock
// until its file is renamed or removed. The lock is kept across the unlink, so a writer that has
// just created this name and waits for its lock finds its name gone and makes another.
bool removeIfStale(const std::string& name) {
    int fd = ::open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    bool removed = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
                   sameFile(fd, name) && ::unlink(name.c_str()) == 0;
    ::close(fd);
    return removed;
}

// Removes the private folder `name`, with the files in it, when no live run holds its lock. The lock
// is kept until the folder is gone, so a run that has just made this folder and waits for its lock
// finds it gone and makes another.
bool removeFolderIfStale(const std::string& name) {
    int fd = ::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    bool removed = false;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && sameFile(fd, name)) {
        int list = ::dup(fd);
        if (DIR* dir = list >= 0 ? ::fdopendir(list) : nullptr) {
            std::vector<std::string> files;
            while (dirent* entry = ::readdir(dir))
                if (entry->d_type != DT_DIR) files.emplace_back(entry->d_name);
            ::closedir(dir);
            // Names inside are removed, never followed: a link goes, not what it leads to.
            for (const std::string& file : files) ::unlinkat(fd, file.c_str(), 0);
        } else if (list >= 0) {
            ::close(list);
        }
        removed = ::rmdir(name.c_str()) == 0;
    }
    ::close(fd);
    return removed;
}

} // namespace

std::size_t removeStaleTemporaries(const std::string& folder) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return 0;
    struct Candidate {
        std::string name;
        bool mayBeFolder;
    };
    std::vector<Candidate> candidates;
    while (dirent* entry = ::readdir(dir)) {
        const bool ofTheTool = startsWith(entry->d_name, tempFolderPrefix);
        if (ofTheTool || startsWith(entry->d_name, tempPrefix))
            candidates.push_back({folder + "/" + entry->d_name, ofTheTool});
    }
    ::closedir(dir);
    std::size_t removed = 0;
    for (const Candidate& c : candidates)
        removed += removeIfStale(c.name) || (c.mayBeFolder && removeFolderIfStale(c.name)) ? 1 : 0;
    return removed;
}

SaveFile::SaveFile(std::string target) : target_(std::move(target)) {}

SaveFile::SaveFile(std::string target, std::string fixedTemp)
    : target_(std::move(target)), fixedTemp_(std::move(fixedTemp)) {}

SaveFile::~SaveFile() {
    discard();
}

bool SaveFile::fail(SaveStep step, const char* what, const std::string& name, int err) {
    error_ = std::string("couldn't ") + what + " '" + name + "': " + std::strerror(err);
    failure_ = {step, err};
    discard();
    return false;
}

void SaveFile::discard() {
    if (!tempname_.empty()) ::unlink(tempname_.c_str()); // while still locked
    if (fd_ >= 0) fileLayer().close(fd_);
    fd_ = -1;
    tempname_.clear();
}

namespace {

// A folder is cleared at most every few seconds: a run that writes thousands of files into one
// folder would otherwise read the folder for each of them.
void clearFolderNow(const std::string& folder) {
    static std::mutex mutex;
    static std::map<std::string, std::chrono::steady_clock::time_point> lastCleared;
    const auto now = std::chrono::steady_clock::now();
    {
        const std::lock_guard<std::mutex> lock(mutex);
        auto [at, added] = lastCleared.try_emplace(folder, now);
        if (!added && now - at->second < std::chrono::seconds(5)) return;
        at->second = now;
    }
    removeStaleTemporaries(folder);
}

} // namespace

namespace {

// The real path of a folder; empty when it cannot be found.
std::string realFolder(const std::string& folder) {
    char* real = ::realpath(folder.c_str(), nullptr);
    if (!real) return {};
    std::string path(real);
    std::free(real);
    return path;
}

} // namespace

bool scratchTarget(const std::string& target) {
    const char* named = std::getenv(scratchFolderVariable);
    if (!named || !*named) return false;
    const std::string scratch = realFolder(named);
    const std::string folder = realFolder(folderOf(target));
    if (scratch.empty() || folder.empty()) return false;
    return folder == scratch || (folder.starts_with(scratch) && (scratch == "/" || folder[scratch.size()] == '/'));
}

bool SaveFile::open() {
    discard();
    failure_ = {};
    scratch_ = scratchTarget(target_);
    flushing_ = !scratch_ && (flushNew_ || ::access(target_.c_str(), F_OK) == 0);
    unstarted_ = 0;
    const std::string folder = folderOf(target_);
    clearFolderNow(folder);
    if (!fixedTemp_.empty()) removeIfStale(fixedTemp_);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string pattern = fixedTemp_.empty() ? folder + "/" + tempPrefix + "XXXXXX" : fixedTemp_;
        int fd = fileLayer().createTemp(pattern);
        if (fd < 0) return fail(SaveStep::create, "create a temporary file in", folder, errno);
        if (::flock(fd, LOCK_EX) == 0 && sameFile(fd, pattern)) {
            fd_ = fd;
            tempname_ = pattern;
            return true;
        }
        // Another save's clean-up took the name before the lock was held: make another.
        fileLayer().close(fd);
    }
    return fail(SaveStep::create, "create a temporary file in", folder, EAGAIN);
}

int createLockedFolder(const std::string& parent, std::string& path) {
    clearFolderNow(parent);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string pattern = parent + "/" + tempFolderPrefix + "XXXXXX";
        if (!::mkdtemp(pattern.data())) return -1;
        int fd = ::open(pattern.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0 && ::flock(fd, LOCK_EX) == 0 && sameFile(fd, pattern)) {
            path = pattern;
            return fd;
        }
        // Another run's sweep took the folder before the lock was held: make another.
        if (fd >= 0) ::close(fd);
    }
    errno = EAGAIN;
    return -1;
}

namespace {

std::atomic<long long> lockWaitMs{30000};

} // namespace

std::chrono::milliseconds changeLockWait() {
    return std::chrono::milliseconds(lockWaitMs.load());
}

void setChangeLockWait(std::chrono::milliseconds wait) {
    lockWaitMs = wait.count();
}

ChangeLock& ChangeLock::operator=(ChangeLock&& other) noexcept {
    if (this != &other) {
        unlock();
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

void ChangeLock::unlock() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool LockWaiter::pause(const std::string&, std::chrono::milliseconds length) {
    std::this_thread::sleep_for(length);
    return true;
}

namespace {
LockWaiter& sleeper() {
    static LockWaiter waiter;
    return waiter;
}
LockWaiter*& lockWaiter() {
    static LockWaiter* waiter = &sleeper();
    return waiter;
}
} // namespace

void setLockWaiter(LockWaiter* waiter) {
    lockWaiter() = waiter ? waiter : &sleeper();
}

LockWait lockWithin(int fd, std::chrono::milliseconds wait, const std::string& awaited) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    auto pause = std::chrono::milliseconds(1);
    bool paused = false;
    LockWait outcome = LockWait::Taken;
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) break;
        if (errno != EWOULDBLOCK && errno != EINTR) {
            outcome = LockWait::NoLocks;
            break;
        }
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) {
            outcome = LockWait::TimedOut;
            break;
        }
        paused = true;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
        if (!lockWaiter()->pause(awaited, std::max(std::chrono::milliseconds(1), std::min(pause, left)))) {
            outcome = LockWait::GivenUp;
            break;
        }
        pause = std::min(pause * 2, std::chrono::milliseconds(50));
    }
    if (paused) lockWaiter()->waited();
    return outcome;
}

std::string ChangeLock::lock(const std::string& target) {
    return lock(target, changeLockWait());
}

std::string ChangeLock::lock(const std::string& target, std::chrono::milliseconds wait) {
    unlock();
    failure_ = LockWait::Taken;
    const std::string folder = folderOf(target);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return {}; // no folder: the read that follows says why
    switch (lockWithin(fd, wait, "another program's change in '" + folder + "'")) {
    case LockWait::Taken: fd_ = fd; return {};
    case LockWait::NoLocks: // a file system without locks
        ::close(fd);
        return {};
    case LockWait::TimedOut: {
        ::close(fd);
        failure_ = LockWait::TimedOut;
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%g", double(wait.count()) / 1000);
        return "couldn't change '" + target + "': another program's change in its folder went on for more than " +
               seconds + " s";
    }
    case LockWait::GivenUp: break;
    }
    ::close(fd);
    failure_ = LockWait::GivenUp;
    return "couldn't change '" + target + "': the wait for another program's change in its folder was ended";
}

namespace {
// A large file is written out to disk in steps of this size while it is still being written, so
// that the flush at the commit waits only for the last step.
constexpr std::size_t writebackStep = std::size_t(8) << 20;
} // namespace

void SaveFile::written(std::size_t count) {
    unstarted_ += count;
    if (!flushing_ || unstarted_ < writebackStep) return;
    unstarted_ = 0;
    fileLayer().startWriteback(fd_); // only a head start: the flush at the commit reports errors
}

bool SaveFile::write(const void* data, std::size_t size) {
    if (fd_ < 0) {
        error_ = "couldn't write '" + target_ + "': not open";
        if (failure_.step == SaveStep::none) failure_ = {SaveStep::write, EBADF}; // the first failure stands
        return false;
    }
    auto bytes = static_cast<const std::uint8_t*>(data);
    while (size > 0) {
        ssize_t n = fileLayer().write(fd_, bytes, std::min(size, writebackStep));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return fail(SaveStep::write, "write", target_, n < 0 ? errno : ENOSPC);
        bytes += n;
        size -= static_cast<std::size_t>(n);
        written(static_cast<std::size_t>(n));
    }
    return true;
}

std::size_t SaveFile::copyFrom(int from, std::uint64_t offset, std::size_t count) {
    if (fd_ < 0) {
        error_ = "couldn't write '" + target_ + "': not open";
        if (failure_.step == SaveStep::none) failure_ = {SaveStep::write, EBADF}; // the first failure stands
        return 0;
    }
    std::size_t done = 0;
    bool kernel = true;
    std::vector<std::uint8_t> buffer;
    while (done < count) {
        ssize_t n;
        if (kernel) {
            n = fileLayer().copyRange(from, offset + done, fd_, std::min(count - done, writebackStep));
            if (n < 0 && errno == EINTR) continue;
            // Kernels or file systems without it: through a buffer from where it stopped.
            if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EOPNOTSUPP || errno == EINVAL)) {
                kernel = false;
                continue;
            }
        } else {
            if (buffer.empty()) buffer.resize(std::min<std::size_t>(count - done, 1 << 20));
            n = fileLayer().read(from, buffer.data(), std::min(buffer.size(), count - done), offset + done);
            if (n < 0 && errno == EINTR) continue;
            if (n > 0 && !write(buffer.data(), static_cast<std::size_t>(n))) return done;
        }
        if (n < 0) {
            if (kernel)
                fail(SaveStep::write, "write", target_, errno);
            else
                fail(SaveStep::readSource, "read the source of", target_, errno);
            return done;
        }
        if (n == 0) {
            error_ = "couldn't write '" + target_ + "': its source ended early";
            failure_ = {SaveStep::readSource, 0};
            discard();
            return done;
        }
        done += static_cast<std::size_t>(n);
        if (kernel) written(static_cast<std::size_t>(n)); // buffered writes counted in write()
    }
    return done;
}

bool SaveFile::commit() {
    if (fd_ < 0) {
        error_ = "couldn't write '" + target_ + "': not open";
        if (failure_.step == SaveStep::none) failure_ = {SaveStep::write, EBADF}; // the first failure stands
        return false;
    }
    // The new version keeps the permissions of the file it replaces (temporary files are private).
    struct stat st {};
    mode_t mode;
    const bool replacing = ::stat(target_.c_str(), &st) == 0;
    if (replacing) {
        mode = st.st_mode & 07777;
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    const bool flush = !scratch_ && (replacing || flushNew_);
    if (::fchmod(fd_, mode) != 0) return fail(SaveStep::write, "write", target_, errno);
    if (flush && fileLayer().fsync(fd_) != 0) return fail(SaveStep::write, "write", target_, errno);
    // A second descriptor keeps the lock through the rename: the close is checked before it, and
    // no clean-up may take the name in between.
    int lock = ::dup(fd_);
    if (lock < 0) return fail(SaveStep::write, "write", target_, errno);
    int fd = fd_;
    fd_ = lock;
    if (fileLayer().close(fd) != 0) return fail(SaveStep::write, "write", target_, errno);
    if (fileLayer().rename(tempname_, target_) != 0) return fail(SaveStep::replace, "replace", target_, errno);
    tempname_.clear();
    fd_ = -1;
    ::close(lock);
    if (flush && fileLayer().syncFolder(folderOf(target_)) != 0) {
        failure_ = {SaveStep::flushFolder, errno};
        error_ = "couldn't flush the folder of '" + target_ + "': " + std::strerror(errno);
        return false;
    }
    return true;
}

std::string saveFile(const std::string& target, std::span<const std::uint8_t> data, const std::string& fixedTemp) {
    SaveFile file(target, fixedTemp);
    if (!file.open() || !file.write(data) || !file.commit()) return file.error();
    return {};
}

namespace {

// An open file for reading, closed through the layer.
struct Source {
    int fd;
    explicit Source(const std::string& name) : fd(fileLayer().open(name)) {}
    ~Source() {
        if (fd >= 0) fileLayer().close(fd);
    }
    Source(const Source&) = delete;
    Source& operator=(const Source&) = delete;
};

std::string cannot(const char* what, const std::string& name, int err) {
    return std::string("couldn't ") + what + " '" + name + "': " + std::strerror(err);
}

// The size of a regular file; -1 (errno set) for anything else.
off_t regularSize(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return -1;
    if (!S_ISREG(st.st_mode)) {
        errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return -1;
    }
    return st.st_size;
}

} // namespace

std::string copyFile(const std::string& source, const std::string& target) {
    Source in(source);
    if (in.fd < 0) return cannot("open", source, errno);
    off_t size = regularSize(in.fd);
    if (size < 0) return cannot("open", source, errno);
    SaveFile out(target);
    if (!out.open()) return out.error();
    if (out.copyFrom(in.fd, 0, static_cast<std::size_t>(size)) != static_cast<std::size_t>(size)) return out.error();
    if (!out.commit()) return out.error();
    return {};
}

std::string readFile(const std::string& name, std::vector<std::uint8_t>& data) {
    Source in(name);
    if (in.fd < 0) return cannot("open", name, errno);
    off_t size = regularSize(in.fd);
    if (size < 0) return cannot("open", name, errno);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = fileLayer().read(in.fd, bytes.data() + done, bytes.size() - done, done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return cannot("read", name, errno);
        if (n == 0) return "couldn't read '" + name + "': it ended early";
        done += static_cast<std::size_t>(n);
    }
    data = std::move(bytes);
    return {};
}

} // namespace durable
