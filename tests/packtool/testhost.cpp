// Test doubles for the host table.
#include "testhost.h"

#include "commands/commandline.h"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <random>

namespace nardex::test {

namespace {

// Limits how many bytes may be written, so tests can make a save fail part way. BudgetFile does
// this for files opened through the host, BudgetLayer for the durable save, and both draw on one
// counter owned by FailingFileSystem, which must outlive them. The other helpers make scratch
// folders, move whole files and run the command line against a captured console.
class BudgetFile : public File {
public:
    BudgetFile(std::unique_ptr<File> inner, std::size_t& budget) : inner_(std::move(inner)), budget_(budget) {}
    std::size_t read(void* b, std::size_t n) override { return inner_->read(b, n); }
    // A write that crosses the limit is cut short: with 100 bytes left, two writes of 60 accept 60
    // and then 40, and the next gives 0.
    std::size_t write(const void* b, std::size_t n) override {
        std::size_t allowed = n < budget_ ? n : budget_;
        budget_ -= allowed;
        return allowed ? inner_->write(b, allowed) : 0;
    }
    std::int64_t seek(std::int64_t o, SeekMode m) override { return inner_->seek(o, m); }
    std::uint64_t size() override { return inner_->size(); }

private:
    std::unique_ptr<File> inner_;
    std::size_t& budget_;
};

} // namespace

std::unique_ptr<File> FailingFileSystem::open(const std::string& name, bool write) {
    auto f = PosixFileSystem::open(name, write);
    // Reads need no limit, and a failed open is passed on as null.
    if (!f || !write) return f;
    return std::make_unique<BudgetFile>(std::move(f), budget_);
}

ssize_t FailingFileSystem::BudgetLayer::write(int fd, const void* data, std::size_t size) {
    if (budget_ == 0) {
        errno = ENOSPC;
        return -1;
    }
    // As with a full disk, the write that meets the limit is shortened; the error follows on the
    // next call.
    std::size_t allowed = std::min(size, budget_);
    budget_ -= allowed;
    return FileLayer::write(fd, data, allowed);
}

// Copied ranges count as well, or data copied from the old file would get past the limit.
ssize_t FailingFileSystem::BudgetLayer::copyRange(int from, std::uint64_t offset, int to, std::size_t size) {
    if (budget_ == 0) {
        errno = ENOSPC;
        return -1;
    }
    std::size_t allowed = std::min(size, budget_);
    budget_ -= allowed;
    return FileLayer::copyRange(from, offset, to, allowed);
}

ScratchDir::ScratchDir() {
    std::random_device rd;
    path_ = std::filesystem::temp_directory_path() / ("nardex-test-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(path_);
}

ScratchDir::~ScratchDir() {
    // With an error code the removal does not throw out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::string readbytes(const std::string& name) {
    // A file that cannot be opened gives an empty string, the same as an empty file.
    std::ifstream in(name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writebytes(const std::string& name, const std::string& bytes) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

int runnardex(const std::vector<std::string>& args, std::string& output, FileSystem* files) {
    CapturingConsole console;
    // The console is declared before the host that points to it, so it is destroyed after it.
    ScopedHost host(files, &console);
    std::vector<std::string> words{"nardex"};
    words.insert(words.end(), args.begin(), args.end());
    int status = runcommandline(words);
    output = console.text();
    return status;
}

} // namespace nardex::test
