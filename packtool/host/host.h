// The host table of the console tool: the installed file services and console output that all
// other code uses, the fatal error path, the message functions and the process-wide options.
#pragma once

#include "host/durablesave.h"
#include "host/files.h"

#include <cstdarg>
#include <stdexcept>
#include <string>
#include <string_view>

namespace nardex {

// Where the tool's printed lines go; standard output unless a test installs another.
class Console {
public:
    virtual ~Console() = default;
    virtual void write(std::string_view text) = 0;
};

class StdoutConsole : public Console {
public:
    void write(std::string_view text) override;
};

struct Systable {
    FileSystem* files = nullptr;
    Console* console = nullptr;
};

// Options read from the command line, shared by the commands.
struct Hostdata {
    bool realcompression = false; // "-real": real refpack instead of the stored form
};

// Fills the table with the operating system's services (idempotent).
void installsys();
Systable& systable();
Hostdata& hostdata();

// Installs other services for the lifetime of the object (tests), restoring the old ones after.
class ScopedHost {
public:
    ScopedHost(FileSystem* files, Console* console);
    ~ScopedHost();
    ScopedHost(const ScopedHost&) = delete;
    ScopedHost& operator=(const ScopedHost&) = delete;

private:
    Systable saved_;
    Hostdata savedopts_;
};

// A fatal error: unwinds to main, which prints the banner, lets every temporary file be removed
// by its owner and exits with status 1.
class FatalError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

[[noreturn]] void fatalerror(const char* format, ...) __attribute__((format(printf, 1, 2)));
// `text` with ": " and the system's words for `error` after it, before a closing line end;
// `text` unchanged when `error` is 0.
std::string withreason(const std::string& text, int error);
// A fatal error whose message is followed by the system's reason (see withreason).
[[noreturn]] void fatalreason(int error, const char* format, ...) __attribute__((format(printf, 2, 3)));

// A durable save that failed: its message names the file and the system's reason, and the step
// travels with it for callers that say it in their own words.
class SaveError : public FatalError {
public:
    SaveError(const std::string& message, durable::SaveFailure failure) : FatalError(message), failure(failure) {}
    durable::SaveFailure failure;
};
// The four banner lines for a fatal error with this message.
std::string fatalbanner(const std::string& message);

// Formats and prints; in the finished text every "%%" prints as one "%".
void printmsg(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The progress and warning lines of the tool (same output as printmsg).
void printlog(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Prints text as it stands (the usage text and the read-only notice bypass the message rules).
void printraw(std::string_view text);

std::string vformat(const char* format, va_list args);
std::string formatted(const char* format, ...) __attribute__((format(printf, 1, 2)));

// File services by their table names.
std::unique_ptr<File> openfile(const std::string& name, bool write);
bool fileexists(const std::string& name);
bool renamefile(const std::string& from, const std::string& to);
bool deletefile(const std::string& name);
void clearreadonly(const std::string& name);
// Mode start or end; any position the file cannot take is fatal "illegal seek mode".
std::int64_t seekfile(File& file, std::int64_t offset, SeekMode mode);

// Reads a whole file; false when it cannot be opened or read completely.
bool loadfile(const std::string& name, Buffer& data);
// Writes a whole file directly; false when any byte was not written.
bool savefile(const std::string& name, const void* data, std::size_t size);

// Writes a new version of a file beside it through the durable save and puts it in place only
// when every byte is safely on disk; until then, and on any failure, the original stays as it was.
// A file made new, replacing none, is put in place complete but without the flushes to disk.
// Its failures throw SaveError, each followed by the system's reason.
class ReplacementFile {
public:
    // Creates the temporary file in the target's folder; "couldn't open '%s' for writing" (the
    // target) when it cannot be created.
    explicit ReplacementFile(std::string target);
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    // "couldn't write '%s'" with the target's name when the bytes cannot be written.
    void write(const void* data, std::size_t size);
    void write(const Buffer& data) { write(data.data(), data.size()); }
    // The temporary file as a file of the tool: plain writes, and copies of other files' ranges.
    // After a short write or copy, failure() tells which step failed.
    File& file() { return *file_; }
    const std::string& tempname() const;
    const durable::SaveFailure& failure() const;
    // Flushes, closes and renames over the target: "couldn't write '%s'" when the bytes cannot
    // be flushed or closed, "couldn't rename '%s' -> '%s'" (the temporary file, the target) when
    // the rename fails.
    void commit();

private:
    std::string target_;
    std::unique_ptr<durable::SaveFile> save_;
    std::unique_ptr<File> file_;
};

// The change lock of `target` (durable::ChangeLock), taken before the file is read and kept until its
// new version is in place; fatal when another program keeps it past the wait.
durable::ChangeLock lockforchange(const std::string& target);

// Version texts of the tool: "0.58" and "01.09.2002".
std::string getversion();
std::string getbuilddate(int* day = nullptr, int* month = nullptr, int* year = nullptr);

} // namespace nardex
