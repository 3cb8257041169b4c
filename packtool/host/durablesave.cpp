// Durable replacement of a file through a temporary file, a flush to disk and a rename.
#include "host/durablesave.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace durable {

namespace {

std::string folderOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

bool syncFolder(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ::fsync(fd) == 0 || errno == EINVAL;  // some file systems cannot flush a folder
    ::close(fd);
    return ok;
}

} // namespace

SaveFile::SaveFile(std::string target) : target_(std::move(target)) {}

SaveFile::~SaveFile() { discard(); }

bool SaveFile::fail(const char* what, const std::string& name, int err) {
    error_ = std::string("couldn't ") + what + " '" + name + "': " + std::strerror(err);
    discard();
    return false;
}

void SaveFile::discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!tempname_.empty()) ::unlink(tempname_.c_str());
    tempname_.clear();
}

bool SaveFile::open() {
    discard();
    std::string folder = folderOf(target_);
    std::string pattern = folder + "/.lw-save-XXXXXX";
    int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) return fail("create a temporary file in", folder, errno);
    fd_ = fd;
    tempname_ = pattern;
    return true;
}

bool SaveFile::write(const void* data, std::size_t size) {
    if (fd_ < 0) {
        error_ = "couldn't write '" + target_ + "': not open";
        return false;
    }
    auto bytes = static_cast<const std::uint8_t*>(data);
    while (size > 0) {
        ssize_t n = ::write(fd_, bytes, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return fail("write", target_, n < 0 ? errno : ENOSPC);
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool SaveFile::commit() {
    if (fd_ < 0) {
        error_ = "couldn't write '" + target_ + "': not open";
        return false;
    }
    // The new version keeps the permissions of the file it replaces (temporary files are private).
    struct stat st {};
    mode_t mode;
    if (::stat(target_.c_str(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(fd_, mode) != 0) return fail("write", target_, errno);
    if (::fsync(fd_) != 0) return fail("write", target_, errno);
    int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) return fail("write", target_, errno);
    if (::rename(tempname_.c_str(), target_.c_str()) != 0) return fail("replace", target_, errno);
    tempname_.clear();
    if (!syncFolder(folderOf(target_))) {
        error_ = "couldn't flush the folder of '" + target_ + "'";
        return false;
    }
    return true;
}

std::string saveFile(const std::string& target, std::span<const std::uint8_t> data) {
    SaveFile file(target);
    if (!file.open() || !file.write(data) || !file.commit()) return file.error();
    return {};
}

} // namespace durable
