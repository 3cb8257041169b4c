// The one way a file of the user's or the game's is replaced: the new bytes go to a temporary file
// beside the target, every write and the close are checked, the file is flushed to disk, renamed
// over the target and the folder is flushed. Until the rename the target stays as it was; on any
// failure the temporary file is removed. Plain C++ with error texts, so the main program and the
// tools use it without the console tool's host table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace durable {

class SaveFile {
public:
    explicit SaveFile(std::string target);
    ~SaveFile();
    SaveFile(const SaveFile&) = delete;
    SaveFile& operator=(const SaveFile&) = delete;

    // Creates the temporary file beside the target; false (see error()) when it cannot.
    bool open();
    // Appends bytes; false when any byte was not written.
    bool write(const void* data, std::size_t size);
    bool write(std::span<const std::uint8_t> data) { return write(data.data(), data.size()); }
    // Flushes, closes and renames over the target (keeping the target's permissions), then
    // flushes the folder. False when any step failed; the target is then unchanged.
    bool commit();

    const std::string& target() const { return target_; }
    const std::string& tempname() const { return tempname_; }
    // Why the last step failed, naming the file: "couldn't write 'x': No space left on device".
    const std::string& error() const { return error_; }
    int fd() const { return fd_; }

private:
    bool fail(const char* what, const std::string& name, int err);
    void discard();

    std::string target_;
    std::string tempname_;
    std::string error_;
    int fd_ = -1;
};

// Replaces `target` by `data` in one call. Gives an empty string on success, else the reason.
std::string saveFile(const std::string& target, std::span<const std::uint8_t> data);

} // namespace durable
