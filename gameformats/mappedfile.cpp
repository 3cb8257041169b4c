// Read-only file maps for the tools' inputs.
#include "gameformats/mappedfile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kittools {

lw::Result<MappedFile> MappedFile::map(const std::string& path) {
    MappedFile file;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    int err = 0;
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        err = errno;
    } else if (!S_ISREG(st.st_mode)) {
        err = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    } else if (st.st_size > 0) {
        // The whole file is read, so its pages are mapped at once rather than fault by fault.
        void* mapped = ::mmap(nullptr, std::size_t(st.st_size), PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
        if (mapped == MAP_FAILED) {
            err = errno;
        } else {
            file.data_ = static_cast<const std::uint8_t*>(mapped);
            file.size_ = std::size_t(st.st_size);
        }
    }
    if (fd >= 0) ::close(fd);
    if (err != 0) return lw::fail("cannot read '" + path + "': " + std::strerror(err));
    return file;
}

MappedFile::MappedFile(MappedFile&& other) noexcept : data_(other.data_), size_(other.size_) {
    other.data_ = nullptr;
    other.size_ = 0;
}

MappedFile::~MappedFile() {
    if (data_) ::munmap(const_cast<std::uint8_t*>(data_), size_);
}

} // namespace kittools
