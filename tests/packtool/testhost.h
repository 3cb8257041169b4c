// Test doubles for the host table: a console that keeps what was printed, a file system that
// fails writes after a number of bytes, and a scratch folder that is removed afterwards.
#pragma once

#include "host/durablesave.h"
#include "host/host.h"

#include <filesystem>
#include <string>

namespace nardex::test {

class CapturingConsole : public Console {
public:
    void write(std::string_view text) override { text_ += text; }
    const std::string& text() const { return text_; }
    void clear() { text_.clear(); }

private:
    std::string text_;
};

// Passes everything to the real files, but every file opened for writing (temporary files of
// the durable save included, for as long as this object lives) accepts only `budget` bytes in all
// before its writes fail.
class FailingFileSystem : public PosixFileSystem {
public:
    explicit FailingFileSystem(std::size_t budget) : budget_(budget), layer_(budget_), installed_(layer_) {}
    std::unique_ptr<File> open(const std::string& name, bool write) override;

private:
    class BudgetLayer : public durable::FileLayer {
    public:
        explicit BudgetLayer(std::size_t& budget) : budget_(budget) {}
        ssize_t write(int fd, const void* data, std::size_t size) override;
        ssize_t copyRange(int from, std::uint64_t offset, int to, std::size_t size) override;

    private:
        std::size_t& budget_;
    };

    std::size_t budget_;
    BudgetLayer layer_;
    durable::ScopedFileLayer installed_;
};

// A fresh folder under the system's temporary folder, removed with everything in it.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// Makes a folder the current folder for the lifetime of the object (commands that write into
// the current folder).
class ScopedCwd {
public:
    explicit ScopedCwd(const std::filesystem::path& dir) : saved_(std::filesystem::current_path()) {
        std::filesystem::current_path(dir);
    }
    ~ScopedCwd() { std::filesystem::current_path(saved_); }
    ScopedCwd(const ScopedCwd&) = delete;
    ScopedCwd& operator=(const ScopedCwd&) = delete;

private:
    std::filesystem::path saved_;
};

// Whole-file helpers for checking results on disk.
std::string readbytes(const std::string& name);
void writebytes(const std::string& name, const std::string& bytes);

// Runs nardex's command line in-process with a capturing console; gives the exit status.
int runnardex(const std::vector<std::string>& args, std::string& output, FileSystem* files = nullptr);

} // namespace nardex::test
