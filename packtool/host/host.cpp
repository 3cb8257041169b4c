// The host table, message output and the fatal error path of the console tool.
#include "host/host.h"

#include "host/durablesave.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace nardex {

namespace {

// Gives the table as it stands, perhaps with empty slots. installsys must use this and not
// systable, which calls installsys and would recurse without end.
Systable& table() {
    static Systable t;
    return t;
}

Hostdata& options() {
    static Hostdata h;
    return h;
}

// In finished message text every "%%" stands for one "%".
std::string collapsepercent(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        out += text[i];
        // The second sign of a pair is skipped and cannot start another pair, so "%%%" becomes
        // "%%" and a lone "%" stays.
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == '%') ++i;
    }
    return out;
}

} // namespace

void StdoutConsole::write(std::string_view text) {
    // The length is passed because a string_view need not end in a zero byte. Flushing after each
    // write keeps the lines in order with output that bypasses stdout's buffer.
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

void installsys() {
    static PosixFileSystem files;
    static StdoutConsole console;
    Systable& t = table();
    // Only empty slots are filled, so services installed by a ScopedHost survive the repeated
    // calls from systable.
    if (!t.files) t.files = &files;
    if (!t.console) t.console = &console;
}

Systable& systable() {
    installsys();
    return table();
}

Hostdata& hostdata() {
    return options();
}

// Saving through systable fills the defaults first, so the saved table is complete. A null
// argument keeps the service in force, and the options start again from their defaults. The table
// holds plain pointers, so the services passed in must outlive this object.
ScopedHost::ScopedHost(FileSystem* files, Console* console) : saved_(systable()), savedopts_(options()) {
    if (files) table().files = files;
    if (console) table().console = console;
    options() = Hostdata{};
}

ScopedHost::~ScopedHost() {
    // The whole table goes back, so nested objects must end in the reverse order of their
    // creation.
    table() = saved_;
    options() = savedopts_;
}

std::string vformat(const char* format, va_list args) {
    va_list copy;
    // The first vsnprintf uses up its argument list, so it gets a copy and args stays fresh for a
    // second pass.
    va_copy(copy, args);
    char small[1024];
    int n = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (n < 0) return {};
    // n leaves out the closing zero byte: 1023 characters still fit the small buffer, while 1024
    // need a second pass into one of 1025. A formatting error gives an empty string.
    if (static_cast<std::size_t>(n) < sizeof small) return std::string(small, static_cast<std::size_t>(n));
    std::vector<char> big(static_cast<std::size_t>(n) + 1);
    std::vsnprintf(big.data(), big.size(), format, args);
    return std::string(big.data(), static_cast<std::size_t>(n));
}

std::string formatted(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string s = vformat(format, args);
    va_end(args);
    return s;
}

void fatalerror(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string message = vformat(format, args);
    va_end(args);
    throw FatalError(message);
}

std::string withreason(const std::string& text, int error) {
    if (error == 0) return text;
    // The reason goes before a closing line end: "no file\n" becomes "no file: " plus the system's
    // words and then "\n".
    const std::size_t end = text.ends_with('\n') ? text.size() - 1 : text.size();
    return text.substr(0, end) + ": " + std::strerror(error) + text.substr(end);
}

// The error number comes as an argument, so the formatting done here cannot disturb it as it might
// errno.
void fatalreason(int error, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string message = vformat(format, args);
    va_end(args);
    throw FatalError(withreason(message, error));
}

std::string fatalbanner(const std::string& message) {
    return "***********\nFatal Error\n***********\n-- " + message + "\n";
}

void printraw(std::string_view text) {
    systable().console->write(text);
}

void printmsg(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string s = vformat(format, args);
    va_end(args);
    // Collapsing runs on the finished text, so it also affects inserted arguments: a name "a%%b"
    // passed for %s prints as "a%b". Text that must stay exact goes through printraw.
    printraw(collapsepercent(s));
}

void printlog(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string s = vformat(format, args);
    va_end(args);
    printraw(collapsepercent(s));
}

void clearreadonly(const std::string& name) {
    // The notice appears only when the flag was really changed, and printraw keeps any "%%" in the
    // name as it is.
    if (systable().files->makewritable(name)) printraw("'" + name + "': removed read-only flag\n");
}

std::unique_ptr<File> openfile(const std::string& name, bool write) {
    // Opening a read-only file for writing would normally be refused, so the flag has to go first.
    if (write) clearreadonly(name);
    return systable().files->open(name, write);
}

bool fileexists(const std::string& name) {
    // The test is a real open for reading, closed again at once, so with the system's files one
    // that may not be read counts as absent.
    return systable().files->open(name, false) != nullptr;
}

bool renamefile(const std::string& from, const std::string& to) {
    return systable().files->rename(from, to);
}

bool deletefile(const std::string& name) {
    clearreadonly(name);
    return systable().files->remove(name);
}

std::int64_t seekfile(File& file, std::int64_t offset, SeekMode mode) {
    std::int64_t r = file.seek(offset, mode);
    if (r < 0) fatalerror("illegal seek mode");
    return r;
}

bool loadfile(const std::string& name, Buffer& data) {
    auto f = openfile(name, false);
    if (!f) return false;
    Buffer bytes(f->size());
    // A short read returns before data is touched, so the caller's buffer changes only on success.
    // An empty file succeeds with an empty buffer.
    if (f->read(bytes.data(), bytes.size()) != bytes.size()) return false;
    data = std::move(bytes);
    return true;
}

// Opening for writing empties the target at once, so a failed write leaves a partial file.
// ReplacementFile is the way to keep the old content until the new is complete.
bool savefile(const std::string& name, const void* data, std::size_t size) {
    auto f = openfile(name, true);
    return f && f->write(data, size) == size;
}

namespace {

// The temporary file of a durable save seen as a file of the tool.
class SaveTarget : public File {
public:
    // Only borrows the save: whoever makes this object must keep the SaveFile alive longer.
    explicit SaveTarget(durable::SaveFile& save) : save_(save) {}
    std::size_t read(void*, std::size_t) override { return 0; }
    // The save reports just success or failure, so a failed write counts as 0 bytes, even if some
    // of them were stored.
    std::size_t write(const void* buffer, std::size_t count) override { return save_.write(buffer, count) ? count : 0; }
    std::int64_t seek(std::int64_t offset, SeekMode mode) override {
        if (save_.fd() < 0) return -1;
        off_t r = ::lseek(save_.fd(), offset, mode == SeekMode::start ? SEEK_SET : SEEK_END);
        return r < 0 ? -1 : static_cast<std::int64_t>(r);
    }
    std::uint64_t size() override {
        struct stat st {};
        return save_.fd() >= 0 && ::fstat(save_.fd(), &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
    }
    std::size_t copyfrom(File& source, std::uint64_t offset, std::size_t count) override {
        // Without a descriptor the bytes go through the buffered default, which calls this class's
        // write; otherwise the save copies from descriptor to descriptor.
        if (source.descriptor() < 0) return File::copyfrom(source, offset, count);
        return save_.copyFrom(source.descriptor(), offset, count);
    }

private:
    durable::SaveFile& save_;
};

} // namespace

ReplacementFile::ReplacementFile(std::string target)
    : target_(std::move(target)), save_(std::make_unique<durable::SaveFile>(target_)) {
    save_->skipFlushWhenNew(); // the callers of the tools read their new files back at once
    // A throw here skips the destructor body, but the members already built are still destroyed,
    // so the SaveFile is released.
    if (!save_->open())
        throw SaveError(
            withreason(formatted("couldn't open '%s' for writing", target_.c_str()), save_->failure().error),
            save_->failure());
    // file_ refers to the object save_ owns. It is declared after save_ and so is destroyed before
    // it.
    file_ = std::make_unique<SaveTarget>(*save_);
}

// An unfinished save removes its temporary file.
ReplacementFile::~ReplacementFile() = default;

const std::string& ReplacementFile::tempname() const {
    return save_->tempname();
}

const durable::SaveFailure& ReplacementFile::failure() const {
    return save_->failure();
}

void ReplacementFile::write(const void* data, std::size_t size) {
    if (!save_->write(data, size))
        throw SaveError(withreason(formatted("couldn't write '%s'", target_.c_str()), save_->failure().error),
                        save_->failure());
}

void ReplacementFile::commit() {
    // This has to come before the commit, because afterwards the name belongs to the new file.
    clearreadonly(target_);
    const std::string temp = save_->tempname(); // gone once the commit has failed
    if (save_->commit()) return;
    const durable::SaveFailure& failed = save_->failure();
    // The failed step picks the wording: a failed rename names both files, a failed folder flush
    // uses the save's own text, and any other step is reported as a write error on the target.
    switch (failed.step) {
    case durable::SaveStep::replace:
        throw SaveError(
            withreason(formatted("couldn't rename '%s' -> '%s'", temp.c_str(), target_.c_str()), failed.error), failed);
    case durable::SaveStep::flushFolder: throw SaveError(save_->error(), failed);
    default: throw SaveError(withreason(formatted("couldn't write '%s'", target_.c_str()), failed.error), failed);
    }
}

durable::ChangeLock lockforchange(const std::string& target) {
    durable::ChangeLock lock;
    // An empty string means the lock was taken. The reason is passed through "%s" so that a
    // percent sign in it is not read as a format.
    if (const std::string why = lock.lock(target); !why.empty()) fatalerror("%s", why.c_str());
    // The lock passes to the caller, who must keep the returned object until the change is
    // finished.
    return lock;
}

namespace {
// Tag, build time and build date, in the layout the version helpers parse.
const char versionrecord[] = "$VER:1:0.58\0"
                             "2:20:16:46\0"
                             "3:Sep  1 2002";
} // namespace

std::string getversion() {
    // Skips the seven characters of the tag; the string then ends at the record's first embedded
    // zero byte, giving "0.58".
    return versionrecord + std::strlen("$VER:1:");
}

std::string getbuilddate(int* day, int* month, int* year) {
    const char* p = versionrecord;
    // Each step jumps over one text and its zero byte, which leads past the version and the time
    // to "3:Sep  1 2002".
    p += std::strlen(p) + 1;
    p += std::strlen(p) + 1;
    p = std::strchr(p, ':') + 1;
    while (*p == ' ') ++p;
    static const char* const months[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                         "jul", "aug", "sep", "oct", "nov", "dec"};
    // Stays -1 when no month name matches; "Sep" matches index 8 and gives 9.
    int m = -1;
    for (int i = 0; i < 12; ++i) {
        if (std::tolower(static_cast<unsigned char>(p[0])) == months[i][0] &&
            std::tolower(static_cast<unsigned char>(p[1])) == months[i][1] &&
            std::tolower(static_cast<unsigned char>(p[2])) == months[i][2]) {
            m = i + 1;
            break;
        }
    }
    while (*p && *p != ' ') ++p;
    while (*p == ' ') ++p;
    int d = std::atoi(p);
    while (*p && *p != ' ') ++p;
    // p stands on the blank after the day, and atoi skips it: " 2002" gives 2002.
    int y = std::atoi(p);
    // Each part is stored only if the caller passed a pointer for it; the defaults are null.
    if (day) *day = d;
    if (month) *month = m;
    if (year) *year = y;
    // Day and month are padded to two digits, so 1, 9 and 2002 give "01.09.2002".
    return formatted("%02d.%02d.%d", d, m, y);
}

} // namespace nardex
