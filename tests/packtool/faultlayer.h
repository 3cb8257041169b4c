// A file layer for the durable save that makes one step fail, the way a full disk, a lost device
// or a refused rename would; every other step goes to the real files.
#pragma once

#include "host/durablesave.h"

#include <cerrno>

namespace nardex::test {

enum class FaultStep { createTemp, write, read, fsync, close, rename };

class FaultLayer : public durable::FileLayer {
public:
    explicit FaultLayer(FaultStep step) : step_(step) {}

    int createTemp(std::string& pattern) override {
        return step_ == FaultStep::createTemp ? fault(EACCES) : FileLayer::createTemp(pattern);
    }
    ssize_t write(int fd, const void* data, std::size_t size) override {
        return step_ == FaultStep::write ? fault(ENOSPC) : FileLayer::write(fd, data, size);
    }
    // A read that stops short: the source seems to end here.
    ssize_t read(int fd, void* data, std::size_t size, std::uint64_t offset) override {
        return step_ == FaultStep::read ? 0 : FileLayer::read(fd, data, size, offset);
    }
    // A copy in the kernel both reads and writes.
    ssize_t copyRange(int from, std::uint64_t offset, int to, std::size_t size) override {
        if (step_ == FaultStep::write) return fault(ENOSPC);
        return step_ == FaultStep::read ? 0 : FileLayer::copyRange(from, offset, to, size);
    }
    int fsync(int fd) override { return step_ == FaultStep::fsync ? fault(EIO) : FileLayer::fsync(fd); }
    // The descriptor is gone either way, as with the real call.
    int close(int fd) override {
        int r = FileLayer::close(fd);
        return step_ == FaultStep::close ? fault(EIO) : r;
    }
    int rename(const std::string& from, const std::string& to) override {
        return step_ == FaultStep::rename ? fault(EXDEV) : FileLayer::rename(from, to);
    }

private:
    static int fault(int err) {
        errno = err;
        return -1;
    }
    FaultStep step_;
};

} // namespace nardex::test
