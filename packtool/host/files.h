// The console tool's file services: every file the tool opens, creates, renames or deletes goes
// through the FileSystem installed in the host table, so tests can watch it and inject faults.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace nardex {

using Buffer = std::vector<std::uint8_t>;

enum class SeekMode { start = 0, end = 2 };

class File {
public:
    virtual ~File() = default;
    // Plain transfers from the current position; they give the count actually moved.
    virtual std::size_t read(void* buffer, std::size_t count) = 0;
    virtual std::size_t write(const void* buffer, std::size_t count) = 0;
    // Gives the new position, or -1 when the position cannot be set.
    virtual std::int64_t seek(std::int64_t offset, SeekMode mode) = 0;
    virtual std::uint64_t size() = 0;
    // Reads at a position; the file position afterwards is unspecified. The default seeks and
    // reads; files of the operating system read in one call.
    virtual std::size_t readat(void* buffer, std::size_t count, std::uint64_t offset);
    // Copies count bytes of `source`, from its byte `offset`, to this file's position; gives the
    // count copied, short when the source ends or a write fails. The default moves the bytes
    // through a buffer with read and write; files of the operating system copy in the kernel.
    virtual std::size_t copyfrom(File& source, std::uint64_t offset, std::size_t count);
    // The operating system's descriptor of the file, or -1 for files that have none.
    virtual int descriptor() const { return -1; }
};

class FileSystem {
public:
    virtual ~FileSystem() = default;
    // Reading: the file must exist and be a regular file. Writing: created or truncated. None,
    // with errno set, when it cannot.
    virtual std::unique_ptr<File> open(const std::string& name, bool write) = 0;
    virtual bool isfile(const std::string& name) = 0;
    // True when `name` itself is a symbolic link (whether or not it leads anywhere).
    virtual bool islink(const std::string& name) = 0;
    // Fails when `to` exists.
    virtual bool rename(const std::string& from, const std::string& to) = 0;
    virtual bool remove(const std::string& name) = 0;
    // Gives true when the file existed and was read-only and is now writable. A symbolic link is
    // left alone, and so is the file it leads to.
    virtual bool makewritable(const std::string& name) = 0;
    // Creates every missing folder of the path; true when the folder exists afterwards.
    virtual bool makedirs(const std::string& name) = 0;
    // A new, empty, private folder with a unique name in the current folder; its name is stored
    // in `name`. Gives a descriptor that holds the folder's lock until it is closed (the clean-up
    // of another run leaves a locked folder alone; one a killed run left goes), or -1.
    virtual int createtempfolder(std::string& name) = 0;
    // Removes a folder that is empty.
    virtual bool removefolder(const std::string& name) = 0;
};

// The operating system's files.
class PosixFileSystem : public FileSystem {
public:
    std::unique_ptr<File> open(const std::string& name, bool write) override;
    bool isfile(const std::string& name) override;
    bool islink(const std::string& name) override;
    bool rename(const std::string& from, const std::string& to) override;
    bool remove(const std::string& name) override;
    bool makewritable(const std::string& name) override;
    bool makedirs(const std::string& name) override;
    int createtempfolder(std::string& name) override;
    bool removefolder(const std::string& name) override;
};

} // namespace nardex
