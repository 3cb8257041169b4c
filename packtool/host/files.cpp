// POSIX implementation of the console tool's file services.
#include "host/files.h"

#include "host/durablesave.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace nardex {

// The default moves the shared file position, so a later plain read or write carries on from
// wherever this one ended. A seek that fails counts as zero bytes read.
std::size_t File::readat(void* buffer, std::size_t count, std::uint64_t offset) {
    if (seek(static_cast<std::int64_t>(offset), SeekMode::start) < 0) return 0;
    return read(buffer, count);
}

// The source is positioned once and then read in sequence, while the bytes land at this file's own
// current position.
std::size_t File::copyfrom(File& source, std::uint64_t offset, std::size_t count) {
    // The buffer is capped at 1 MiB: a count of 2.5 MiB takes passes of 1, 1 and 0.5 MiB. A count
    // of 0 gives an empty buffer and the loop never runs.
    std::vector<char> buffer(std::min<std::size_t>(count, 1 << 20));
    std::size_t done = 0;
    if (source.seek(static_cast<std::int64_t>(offset), SeekMode::start) < 0) return 0;
    while (done < count) {
        std::size_t n = source.read(buffer.data(), std::min(buffer.size(), count - done));
        if (n == 0) break;
        std::size_t written = write(buffer.data(), n);
        done += written;
        // A short write ends the copy, since going on would leave a gap between what was read and
        // what was stored.
        if (written < n) break;
    }
    return done;
}

namespace {

// Owns its descriptor from construction and closes it on destruction. Copying is deleted because
// two owners would close the same number twice.
class PosixFile : public File {
public:
    explicit PosixFile(int fd) : fd_(fd) {}
    ~PosixFile() override { ::close(fd_); }
    PosixFile(const PosixFile&) = delete;
    PosixFile& operator=(const PosixFile&) = delete;

    std::size_t read(void* buffer, std::size_t count) override {
        auto* out = static_cast<char*>(buffer);
        std::size_t done = 0;
        // One system call may move fewer bytes than asked, so the loop goes on until count is
        // reached, the file ends (0) or an error comes. Bytes moved before an error are still
        // reported.
        while (done < count) {
            ssize_t n = ::read(fd_, out + done, count - done);
            // A signal that interrupts the call before any byte moved is no failure, so the same
            // request is made again.
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        return done;
    }

    std::size_t write(const void* buffer, std::size_t count) override {
        const auto* in = static_cast<const char*>(buffer);
        std::size_t done = 0;
        while (done < count) {
            ssize_t n = ::write(fd_, in + done, count - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        return done;
    }

    std::int64_t seek(std::int64_t offset, SeekMode mode) override {
        off_t r = ::lseek(fd_, offset, mode == SeekMode::start ? SEEK_SET : SEEK_END);
        return r < 0 ? -1 : static_cast<std::int64_t>(r);
    }

    std::uint64_t size() override {
        struct stat st {};
        return ::fstat(fd_, &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
    }

    // pread takes its own offset and leaves the file position alone, unlike the default in File.
    // Each pass shifts both the buffer and the offset by done.
    std::size_t readat(void* buffer, std::size_t count, std::uint64_t offset) override {
        auto* out = static_cast<char*>(buffer);
        std::size_t done = 0;
        while (done < count) {
            ssize_t n = ::pread(fd_, out + done, count - done, static_cast<off_t>(offset + done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        return done;
    }

    std::size_t copyfrom(File& source, std::uint64_t offset, std::size_t count) override {
        // The kernel copy needs the source's descriptor, so any other kind of File goes through
        // the buffered default.
        auto* from = dynamic_cast<PosixFile*>(&source);
        if (!from) return File::copyfrom(source, offset, count);
        loff_t in = static_cast<loff_t>(offset);
        std::size_t done = 0;
        while (done < count) {
            // The kernel advances in by the bytes copied, and the null output offset makes it use
            // and advance this file's position. Both sides thus stay in step for the fallback:
            // with offset 100 and 4096 bytes copied, it resumes reading at 4196 and writes
            // straight after the last byte.
            ssize_t n = ::copy_file_range(from->fd_, &in, fd_, nullptr, count - done, 0);
            if (n < 0 && errno == EINTR) continue;
            // Kernels or file systems without it: the buffered copy from where it stopped.
            if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EOPNOTSUPP || errno == EINVAL))
                return done + File::copyfrom(source, static_cast<std::uint64_t>(in), count - done);
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        return done;
    }

    int descriptor() const override { return fd_; }

private:
    int fd_;
};

} // namespace

std::unique_ptr<File> PosixFileSystem::open(const std::string& name, bool write) {
    int fd = write ? ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666)
                   : ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    // errno is still the one open set, which callers may report.
    if (fd < 0) return nullptr;
    struct stat st {};
    // A folder opens on Linux but not where the tool comes from: refuse it the same way.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        // The reason is worked out before the descriptor is closed, because close may overwrite
        // errno; it is put back just before returning.
        const int err = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        ::close(fd);
        errno = err;
        return nullptr;
    }
    // From here the PosixFile owns the descriptor and closes it.
    return std::make_unique<PosixFile>(fd);
}

bool PosixFileSystem::isfile(const std::string& name) {
    struct stat st {};
    // stat follows links, so a link to a regular file counts and a dangling one does not.
    return ::stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool PosixFileSystem::islink(const std::string& name) {
    struct stat st {};
    // lstat looks at the name itself, where stat would describe the link's target.
    return ::lstat(name.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool PosixFileSystem::rename(const std::string& from, const std::string& to) {
    // rename(2) would silently replace an existing target; the tool's rename must not.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    // Only these two errors, which a kernel or file system without the no-replace flag gives, lead
    // to the fallback. Others, such as EEXIST for a taken name, are final.
    if (errno != EINVAL && errno != ENOSYS) return false;
    // link also refuses an existing target, so the no-replace rule holds here too. For a moment
    // the file has both names.
    if (::link(from.c_str(), to.c_str()) != 0) return false;
    ::unlink(from.c_str());
    return true;
}

bool PosixFileSystem::remove(const std::string& name) {
    return ::unlink(name.c_str()) == 0;
}

bool PosixFileSystem::makewritable(const std::string& name) {
    // The file of that name itself: a link is replaced, never what it leads to changed.
    int fd = ::open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    // Checking and changing through one descriptor keeps both on the same file, even if the name
    // is moved meanwhile. The mask keeps the permission bits and drops the file type: 0444 becomes
    // 0644.
    const bool changed = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR) &&
                         ::fchmod(fd, (st.st_mode & 07777) | S_IWUSR) == 0;
    ::close(fd);
    return changed;
}

bool PosixFileSystem::makedirs(const std::string& name) {
    std::string path;
    std::size_t pos = 0;
    // Each pass makes one longer prefix: "a/b/c" gives "a", "a/b" and "a/b/c". The leading slash
    // of an absolute path gives an empty prefix, which is skipped.
    while (pos <= name.size()) {
        std::size_t next = name.find('/', pos);
        if (next == std::string::npos) next = name.size();
        path = name.substr(0, next);
        if (!path.empty()) ::mkdir(path.c_str(), 0777);
        pos = next + 1;
    }
    struct stat st {};
    // The mkdir results are ignored, as folders that already exist make it fail; this last look
    // decides. An empty name gives false.
    return ::stat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int PosixFileSystem::createtempfolder(std::string& name) {
    return durable::createLockedFolder(".", name);
}

bool PosixFileSystem::removefolder(const std::string& name) {
    // rmdir fails on a folder that still has entries, so its files must be deleted first.
    return ::rmdir(name.c_str()) == 0;
}

} // namespace nardex
