// Test doubles for the host table: a console that keeps what was printed, a file system that
// fails writes after a number of bytes, and a scratch folder that is removed afterwards.
#pragma once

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

// Passes everything to the real files, but every file opened for writing (temporary files
// included) accepts only `budget` bytes in all before its writes come up short.
class FailingFileSystem : public PosixFileSystem {
public:
    explicit FailingFileSystem(std::size_t budget) : budget_(budget) {}
    std::unique_ptr<File> open(const std::string& name, bool write) override;
    std::unique_ptr<File> createtemp(const std::string& near, std::string& name) override;

private:
    std::unique_ptr<File> wrap(std::unique_ptr<File> file);
    std::size_t budget_;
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
