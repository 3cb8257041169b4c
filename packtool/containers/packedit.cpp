// Reading an editable pack's directory, editing it and writing it anew in its place.
#include "containers/packedit.h"

#include "codecs/compression.h"
#include "containers/scanbytes.h"
#include "containers/scanners.h"
#include "host/host.h"

#include <algorithm>
#include <strings.h>

namespace nardex {

namespace {

constexpr std::size_t copychunk = 1 << 20;

// detectpack: which writer the pack's first bytes call for; fatal for SHPI and unknown packs.
packkind detectpack(listentry& root, const std::string& path) {
    std::uint8_t head[ScanBytes::headsize] = {};
    const std::size_t got = readlistat(root, 0, head, sizeof head);
    const packkind kind = recognisepack({head, got}, root.state->size, root.name, true);
    if (kind != packkind::none) return kind;
    if (got >= 4 && strncasecmp(reinterpret_cast<const char*>(head), "SHPI", 4) == 0)
        fatalerror("'%s' is SHPI file, use -r/-rp to replace images", path.c_str());
    fatalerror("'%s' is not supported packfile", path.c_str());
}

bool samepathname(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i] == '\\' ? '/' : a[i], y = b[i] == '\\' ? '/' : b[i];
        if (!samename(std::string_view(&x, 1), std::string_view(&y, 1))) return false;
    }
    return true;
}

// Writes a new pack file. Small writes (directory, members from memory) are collected into large
// ones; members copied from the old pack that follow each other there, with only zero padding
// between them, are joined into one run the kernel copies in one go.
class FileSink : public PackSink {
public:
    explicit FileSink(ReplacementFile& target) : target_(target), file_(target.file()) { pending_.reserve(copychunk); }
    ~FileSink() override = default;

    void write(const void* data, std::size_t size) override {
        flushrun();
        if (pending_.size() + size > copychunk) flushpending();
        if (size >= copychunk) {
            put(data, size);
            return;
        }
        const auto* p = static_cast<const std::uint8_t*>(data);
        pending_.insert(pending_.end(), p, p + size);
    }

    std::optional<std::size_t> copyfrom(File& source, std::uint64_t offset, std::size_t count) override {
        if (runsource_ != &source || offset != runstart_ + runlength_) {
            flushrun();
            flushpending();
            runsource_ = &source;
            runstart_ = offset;
        }
        runlength_ += count;
        return count;
    }

    void zeros(std::size_t count) override {
        if (runsource_ && count <= 4 && sourcezeros(runstart_ + runlength_, count)) {
            runlength_ += count;
            return;
        }
        PackSink::zeros(count);
    }

    // Everything still held goes to the file.
    void flush() {
        flushrun();
        flushpending();
    }

private:
    bool sourcezeros(std::uint64_t at, std::size_t count) {
        std::uint8_t bytes[4] = {1, 1, 1, 1};
        return runsource_->readat(bytes, count, at) == count &&
               std::all_of(bytes, bytes + count, [](std::uint8_t b) { return b == 0; });
    }
    void flushrun() {
        if (!runsource_) return;
        // The members' extents were checked against the old pack: a short copy failed to read
        // the old pack or to write the new one.
        if (file_.copyfrom(*runsource_, runstart_, static_cast<std::size_t>(runlength_)) != runlength_) {
            const durable::SaveFailure& failed = target_.failure();
            if (failed.step == durable::SaveStep::write) writeerror(failed.error);
            readerror(failed.error);
        }
        runsource_ = nullptr;
        runlength_ = 0;
    }
    void flushpending() {
        put(pending_.data(), pending_.size());
        pending_.clear();
    }
    void put(const void* data, std::size_t size) {
        if (size && file_.write(data, size) != size) writeerror(target_.failure().error);
    }

    ReplacementFile& target_;
    File& file_;
    Buffer pending_;
    File* runsource_ = nullptr;
    std::uint64_t runstart_ = 0, runlength_ = 0;
};

// Puts the new pack in place; bytes that cannot be flushed or closed are a failed write of the pack.
void commitpack(ReplacementFile& target) {
    try {
        target.commit();
    } catch (const SaveError& e) {
        if (e.failure.step == durable::SaveStep::write) writeerror(e.failure.error);
        throw;
    }
}

class BufferSink : public PackSink {
public:
    void write(const void* data, std::size_t size) override {
        const auto* p = static_cast<const std::uint8_t*>(data);
        bytes.insert(bytes.end(), p, p + size);
    }
    Buffer bytes;
};

} // namespace

std::optional<PackEdit> PackEdit::open(const std::string& path) {
    auto file = openfile(path, false);
    if (!file) {
        printlog("couldn't open packfile '%s'\n", path.c_str());
        return std::nullopt;
    }
    PackEdit pack;
    pack.path_ = path;
    pack.root_ = makeroot(path, file->size());
    file.reset();
    ListDir* dir = loaddir(*pack.root_, keeporder);
    if (!dir) {
        closelist(*pack.root_, true);
        printlog("couldn't scan packfile '%s'\n", path.c_str());
        return std::nullopt;
    }
    pack.kind_ = detectpack(*pack.root_, path);
    if (dir->format != pack.kind_) {
        // Another scanner recognised the pack first; read it the way its writer sees it.
        std::unique_ptr<ListDir> own;
        try {
            own = packformat(pack.kind_).scan(*pack.root_);
        } catch (const CorruptDirectory&) {}
        if (!own) {
            printlog("couldn't scan packfile '%s'\n", path.c_str());
            return std::nullopt;
        }
        pack.root_->children = std::move(own);
        dir = pack.root_->children.get();
    }
    for (const listentry& e : dir->entries) {
        packentry& m = pack.entries_.emplace_back();
        m.name = e.name;
        m.offset = e.offset;
        m.size = e.size;
    }
    pack.root_->children.reset();
    closelist(*pack.root_, true);
    return pack;
}

packentry* PackEdit::find(std::string_view name, NameMatch match) {
    for (packentry& e : entries_)
        if (match == NameMatch::exact ? samename(e.name, name) : samepathname(e.name, name)) return &e;
    return nullptr;
}

void PackEdit::setdata(packentry& member, Buffer data) {
    std::uint32_t unpacked = 0;
    if (member.compress && !compressedsize(data.data(), data.size(), unpacked))
        data = compressdata(data.data(), data.size());
    member.size = data.size();
    member.data = std::move(data);
}

packentry& PackEdit::add(std::string name, Buffer data, bool compress) {
    packentry& m = entries_.emplace_back();
    m.name = std::move(name);
    m.compress = compress;
    setdata(m, std::move(data));
    return m;
}

PackEdit::Put PackEdit::put(const std::string& word, Buffer data, bool compress) {
    // A member named like the whole word first (a word with a folder names one member, not every
    // member of its base name), then one named like its base name, else a new member.
    packentry* member = find(word, NameMatch::slashesalike);
    if (!member) member = find(basenameof(word));
    if (!member) return {add(word, std::move(data), compress).name, true};
    member->compress = compress;
    setdata(*member, std::move(data));
    return {member->name, false};
}

bool PackEdit::remove(std::string_view name) {
    packentry* member = find(name);
    if (!member) return false;
    member->deleted = true;
    return true;
}

std::string basenameof(const std::string& word) {
    const std::size_t cut = word.find_last_of("/\\:");
    return cut == std::string::npos ? word : word.substr(cut + 1);
}

Buffer loadpackfile(const std::string& file) {
    auto f = openfile(file, false);
    if (!f) fatalerror("couldn't open '%s' for reading", file.c_str());
    Buffer data(f->size());
    if (f->read(data.data(), data.size()) != data.size()) fatalerror("read error ('%s')\n", file.c_str());
    return data;
}

bool PackEdit::copymember(const packentry& member, PackSink& out) {
    if (member.data) {
        out.write(member.data->data(), member.data->size());
        return true;
    }
    if (!root_->state && !openlist(*root_)) return false;
    if (member.offset > root_->state->size || member.size > root_->state->size - member.offset) return false;
    if (File* source = plainfile(*root_)) {
        if (out.copyfrom(*source, member.offset, static_cast<std::size_t>(member.size))) return true;
    }
    // Members usually follow each other in the old pack: one large read serves many of them.
    for (std::uint64_t at = member.offset, end = member.offset + member.size; at < end;) {
        if (at < readstart_ || at >= readstart_ + readahead_.size()) {
            readahead_.resize(copychunk);
            readstart_ = at;
            readahead_.resize(readlistat(*root_, at, readahead_.data(), readahead_.size()));
            if (readahead_.empty()) return false;
        }
        std::size_t n = static_cast<std::size_t>(std::min(end, readstart_ + readahead_.size()) - at);
        out.write(readahead_.data() + (at - readstart_), n);
        at += n;
    }
    return true;
}

Buffer PackEdit::readmember(const packentry& member) {
    BufferSink out;
    if (!copymember(member, out)) fatalerror("read error while reading from packfile\n");
    return std::move(out.bytes);
}

void PackEdit::rewrite() {
    checkpackfits(kind_, entries_);
    if (!openlist(*root_)) fatalerror("couldn't open '%s' for reading", path_.c_str());
    MemberBytes bytes = [this](const packentry& m, PackSink& out) { return copymember(m, out); };
    if (!compressed()) {
        ReplacementFile target(path_);
        FileSink out(target);
        writepack(kind_, out, entries_, bytes);
        out.flush();
        closelist(*root_, true);
        commitpack(target);
        return;
    }
    // Stored compressed: the new pack is built in memory and compressed again as a whole.
    BufferSink plain;
    writepack(kind_, plain, entries_, bytes);
    closelist(*root_, true);
    Buffer packed = compressdata(plain.bytes.data(), plain.bytes.size());
    ReplacementFile target(path_);
    FileSink out(target);
    out.write(packed.data(), packed.size());
    out.flush();
    commitpack(target);
}

} // namespace nardex
