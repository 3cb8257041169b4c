// Read-only file maps for the tools' inputs.
#include "gameformats/mappedfile.h"

#include "gameformats/toolerror.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kittools {

MappedFile::MappedFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    int err = 0;
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        err = errno;
    } else if (!S_ISREG(st.st_mode)) {
        err = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    } else if (st.st_size > 0) {
        // The whole file is read, so its pages are mapped at once rather than fault by fault.
        void* map = ::mmap(nullptr, std::size_t(st.st_size), PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
        if (map == MAP_FAILED) {
            err = errno;
        } else {
            data_ = static_cast<const std::uint8_t*>(map);
            size_ = std::size_t(st.st_size);
        }
    }
    if (fd >= 0) ::close(fd);
    if (err != 0) throw ToolError{"cannot read '" + path + "': " + std::strerror(err)};
}

MappedFile::~MappedFile() {
    if (data_) ::munmap(const_cast<std::uint8_t*>(data_), size_);
}

} // namespace kittools
