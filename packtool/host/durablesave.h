// The one way a file of the user's or the game's is replaced: the new bytes go to a temporary file
// beside the target, locked while it is written, every write and the close are checked, the file
// is flushed to disk, renamed over the target and the folder is flushed. Until the rename the
// target stays as it was; on any failure the temporary file is removed, and temporary files that a
// killed writer left behind are removed by the next save into the same folder. A large file starts
// going out to disk while it is written, so the flush waits for its last part only. A change of a
// file that reads it first holds the change lock from the read until the new version is in place.
// Plain C++ with error texts, so the main program and the tools use it without the console tool's
// host table.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace durable {

// The system calls a save goes through. Each gives what the call of the same name gives (-1 and
// errno on failure). Tests install a layer that fails one of them.
class FileLayer {
public:
    virtual ~FileLayer() = default;
    // mkostemp on `pattern` when it ends in XXXXXX (the name is written into it), else a new
    // file of exactly that name (O_EXCL).
    virtual int createTemp(std::string& pattern);
    virtual int open(const std::string& name);
    virtual ssize_t read(int fd, void* data, std::size_t size, std::uint64_t offset);
    virtual ssize_t write(int fd, const void* data, std::size_t size);
    // copy_file_range from `from` at `offset` to the position of `to`.
    virtual ssize_t copyRange(int from, std::uint64_t offset, int to, std::size_t size);
    virtual int fsync(int fd);
    // sync_file_range starting the write-out of the file's dirty pages, without waiting for it.
    virtual int startWriteback(int fd);
    virtual int close(int fd);
    virtual int rename(const std::string& from, const std::string& to);
    virtual int syncFolder(const std::string& folder);
};

// The layer in use: the operating system's unless a ScopedFileLayer is alive.
FileLayer& fileLayer();

class ScopedFileLayer {
public:
    explicit ScopedFileLayer(FileLayer& layer);
    ~ScopedFileLayer();
    ScopedFileLayer(const ScopedFileLayer&) = delete;
    ScopedFileLayer& operator=(const ScopedFileLayer&) = delete;

private:
    FileLayer* saved_;
};

// The step of a save that failed, for callers that say it in words of their own.
enum class SaveStep {
    none,
    create,      // the temporary file beside the target could not be made
    write,       // its bytes could not be written, flushed to disk or closed
    readSource,  // copyFrom: the source could not be read, or it ended early
    replace,     // the temporary file could not be renamed over the target
    flushFolder, // the new file is in place, but its folder could not be flushed
};

struct SaveFailure {
    SaveStep step = SaveStep::none;
    int error = 0; // the system's error number; 0 when it gave none (a source that ended early)
};

// A program started for one job may be told, through this environment variable, the folder that
// holds only that job's scratch files: a save of a file inside it is written with every check but
// not flushed to disk, as a crash can lose nothing there that the job would not make again.
inline constexpr const char* scratchFolderVariable = "LW_SCRATCH_FOLDER";
// Whether `target` lies inside (or below) the folder that scratchFolderVariable names.
bool scratchTarget(const std::string& target);

// Names of temporary files start with this; a name of an older writer is also cleared up.
inline constexpr const char* tempPrefix = ".lw-save-";

class SaveFile {
public:
    explicit SaveFile(std::string target);
    // With a fixed name for the temporary file beside the target (a name the game's tools know);
    // one left by a killed writer is removed, one a live writer holds makes open() fail.
    SaveFile(std::string target, std::string fixedTemp);
    ~SaveFile();
    SaveFile(const SaveFile&) = delete;
    SaveFile& operator=(const SaveFile&) = delete;

    // Creates and locks the temporary file beside the target, after removing the temporary files
    // of writers that no longer run (unless this process did so moments ago); false (see error())
    // when it cannot.
    bool open();
    // Appends bytes; false when any byte was not written.
    bool write(const void* data, std::size_t size);
    bool write(std::span<const std::uint8_t> data) { return write(data.data(), data.size()); }
    // Appends `count` bytes of the open file `from`, starting at its byte `offset`; gives the count
    // appended, short (with error() set) when the source ends early or a step fails.
    std::size_t copyFrom(int from, std::uint64_t offset, std::size_t count);
    // A file made new (no file of the target's name at commit) is then put in place without the
    // two flushes: a crash may lose it, but there is no older version to lose. For outputs that
    // their callers read back at once; a file that replaces another is always flushed. Before
    // open(), which decides whether the bytes are written out while they come.
    void skipFlushWhenNew() { flushNew_ = false; }
    // Flushes, closes and renames over the target (keeping the target's permissions), then
    // flushes the folder. False when any step failed; unless only the folder's flush failed, the
    // target is then unchanged.
    bool commit();

    const std::string& target() const { return target_; }
    const std::string& tempname() const { return tempname_; }
    // Why the last step failed, naming the file: "couldn't write 'x': No space left on device".
    const std::string& error() const { return error_; }
    // The failure as a value; a call after a failure that closed the file leaves it as it was.
    const SaveFailure& failure() const { return failure_; }
    int fd() const { return fd_; }

private:
    bool fail(SaveStep step, const char* what, const std::string& name, int err);
    void discard();
    void written(std::size_t count);

    std::string target_;
    std::string fixedTemp_;
    std::string tempname_;
    std::string error_;
    SaveFailure failure_;
    int fd_ = -1;
    bool flushNew_ = true;
    bool scratch_ = false;      // a scratch file (scratchTarget): never flushed
    bool flushing_ = true;      // the commit will flush: write-out starts while the bytes come
    std::size_t unstarted_ = 0; // bytes written since the write-out was last started
};

// Replaces `target` by `data` in one call (through `fixedTemp` when given). Gives an empty string
// on success, else the reason.
std::string saveFile(const std::string& target, std::span<const std::uint8_t> data, const std::string& fixedTemp = {});
// Replaces `target` by a copy of the file `source`. Gives an empty string on success, else the reason.
std::string copyFile(const std::string& source, const std::string& target);
// Reads a whole file. Gives an empty string on success, else the reason.
std::string readFile(const std::string& name, std::vector<std::uint8_t>& data);

// Whether `name` still names the file open as `fd`: not removed or replaced since it was opened.
bool sameFile(int fd, const std::string& name);

// Removes the temporary files and the private folders in `folder` that no live writer holds;
// gives how many it removed.
std::size_t removeStaleTemporaries(const std::string& folder);

// Prefix of the private folders of one run's temporary files (the console tool's patch maker).
inline constexpr const char* tempFolderPrefix = ".nardex-";

// Creates a new private folder `tempFolderPrefix` + six letters in `parent`, after clearing the
// folders that killed runs left there, and locks it: the sweep of another process leaves it alone
// while the descriptor given back is open. Gives -1 (errno set) when it cannot; the folder's path
// goes into `path`.
int createLockedFolder(const std::string& parent, std::string& path);

// How long a change of a file waits for another program's change in the same folder.
std::chrono::milliseconds changeLockWait();
void setChangeLockWait(std::chrono::milliseconds wait);

// What a lock does while another program holds it. The console tools sleep; the main program
// keeps its windows live and says what it waits for. Installed for the whole process.
class LockWaiter {
public:
    virtual ~LockWaiter() = default;
    // One pause of the wait for `awaited` ("another program's change in '/x'"); false gives the
    // wait up (the program is ending).
    virtual bool pause(const std::string& awaited, std::chrono::milliseconds length);
    // The wait that paused is over, whether the lock was had or not.
    virtual void waited() {}
};
// The waiter in use; null puts back the one that sleeps.
void setLockWaiter(LockWaiter* waiter);

// How a wait for a lock ended.
enum class LockWait {
    Taken,    // the lock is held
    TimedOut, // another holder kept it past the wait
    GivenUp,  // the waiter gave the wait up
    NoLocks,  // the file system takes no locks: nothing is held
};

// Takes the exclusive flock of `fd`, waiting at most `wait` for another holder to let it go.
LockWait lockWithin(int fd, std::chrono::milliseconds wait, const std::string& awaited);

class ChangeLock {
public:
    ChangeLock() = default;
    ~ChangeLock() { unlock(); }
    ChangeLock(ChangeLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    ChangeLock& operator=(ChangeLock&& other) noexcept;
    ChangeLock(const ChangeLock&) = delete;
    ChangeLock& operator=(const ChangeLock&) = delete;

    // Waits at most changeLockWait() (or `wait`) for the lock of `target`; empty on success, else
    // the reason, naming the file; failure() tells how the wait ended. Without a folder nothing is
    // locked: the read that follows says why.
    std::string lock(const std::string& target);
    std::string lock(const std::string& target, std::chrono::milliseconds wait);
    void unlock();
    bool held() const { return fd_ >= 0; }
    // TimedOut or GivenUp after a lock() that failed; Taken otherwise.
    LockWait failure() const { return failure_; }

private:
    int fd_ = -1;
    LockWait failure_ = LockWait::Taken;
};

} // namespace durable
