// Opening, reading and closing chains of nested containers.
#include "containers/listentry.h"

#include "codecs/compression.h"
#include "host/host.h"

#include <algorithm>
#include <cstring>

namespace nardex {

// Serves the bytes of containers nested in one another, where an open level's state either reads a
// file on disk on demand or holds its whole content in memory, decompressed where possible. Levels
// open from the root down, because a member's bytes are fetched through its parent's readlistat.
// readlist and seeklist work on the position in the state, while readlistat takes an explicit
// offset and leaves it alone. Closing drops the state, so a level must be opened again before
// readlist or seeklist.
listentry::~listentry() = default;

std::unique_ptr<listentry> makeroot(const std::string& path, std::uint64_t size) {
    auto root = std::make_unique<listentry>();
    root->path = path;
    root->name = path;
    root->size = size;
    return root;
}

namespace {

// Enough bytes for every compression header the codecs recognise.
constexpr std::size_t headerbytes = 32;

} // namespace

// Null means the content is in memory. The handle is opened on the first read and then kept in the
// state, as openroot does not keep its own.
File* plainfile(listentry& level) {
    liststate& s = *level.state;
    if (!s.plainfile) return nullptr;
    if (!s.file) {
        s.file = openfile(level.path, false);
        if (!s.file) fatalerror("couldn't open '%s' for reading", level.path.c_str());
    }
    return s.file.get();
}

std::size_t readlistat(listentry& level, std::uint64_t at, void* buffer, std::size_t length) {
    liststate& s = *level.state;
    // Checked first so that s.size - at cannot wrap. With size 100, a read of 32 at 90 is cut to
    // 10 bytes.
    if (at >= s.size) return 0;
    std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(length, s.size - at));
    if (n == 0) return 0;
    if (!s.plainfile) {
        std::memcpy(buffer, s.data.data() + at, n);
        return n;
    }
    return plainfile(level)->readat(buffer, n, at);
}

namespace {

// Decodes data that begin with a recognised compression header; none when they do not (or the
// stream cannot be decoded, in which case the level is served as it is stored).
std::optional<Buffer> decompressed(const Buffer& raw) {
    std::uint32_t unpacked = 0;
    if (!compressedsize(raw.data(), raw.size(), unpacked)) return std::nullopt;
    return decompressdata(raw.data(), raw.size());
}

void setcontent(listentry& entry, Buffer raw) {
    liststate& s = *entry.state;
    if (auto plain = decompressed(raw)) {
        s.data = std::move(*plain);
        entry.decompressed = true;
    } else {
        s.data = std::move(raw);
    }
    // The size is that of the decoded data, so member offsets within this level count in unpacked
    // bytes.
    s.size = s.data.size();
}

bool openroot(listentry& entry) {
    auto file = openfile(entry.path, false);
    if (!file) return false;
    auto state = std::make_unique<liststate>();
    state->size = file->size();
    std::uint8_t head[headerbytes] = {};
    std::size_t got = file->read(head, sizeof head);
    std::uint32_t unpacked = 0;
    entry.state = std::move(state);
    // Only the header has been read so far; the whole file is loaded just for compressed content,
    // which needs the seek back to 0.
    if (compressedsize(head, got, unpacked)) {
        Buffer raw(entry.state->size);
        if (file->seek(0, SeekMode::start) == 0 && file->read(raw.data(), raw.size()) == raw.size()) {
            if (auto plain = decompressdata(raw.data(), raw.size())) {
                entry.state->data = std::move(*plain);
                entry.state->size = entry.state->data.size();
                entry.decompressed = true;
                return true;
            }
        }
    }
    // Also reached when a recognised header is followed by a short read or a failed decode; the
    // file is then served as stored, with its size on disk.
    entry.state->plainfile = true;
    return true;
}

// The member's stored bytes, read from its (open) container; fatal when the container cannot
// deliver all of them.
Buffer storedbytes(listentry& entry) {
    listentry& container = *entry.parent;
    const liststate& c = *container.state;
    // Compared by subtraction because offset + size could overflow. In a container of 100 bytes,
    // offset 90 with size 20 fails, since only 10 remain.
    if (entry.offset > c.size || entry.size > c.size - entry.offset) fatalerror("seek out of file size");
    Buffer raw(static_cast<std::size_t>(entry.size));
    if (readlistat(container, entry.offset, raw.data(), raw.size()) != raw.size())
        fatalerror("read error ('%s')", entry.name.c_str());
    return raw;
}

} // namespace

// A member's parent must already be open, as storedbytes uses its state unchecked; openlist
// ensures this by its order.
bool openlistlevel(listentry& entry) {
    if (entry.isroot()) return openroot(entry);
    Buffer raw = storedbytes(entry);
    entry.state = std::make_unique<liststate>();
    setcontent(entry, std::move(raw));
    return true;
}

bool openlist(listentry& entry) {
    std::vector<listentry*> chain;
    for (listentry* e = &entry; e; e = e->parent) chain.push_back(e);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        listentry& level = **it;
        if (!level.state && !openlistlevel(level)) return false;
        // Levels already open keep their content but are rewound too, so opening a member loses
        // the read position of every container above it.
        level.state->position = 0;
    }
    return true;
}

std::size_t readlist(listentry& entry, void* buffer, std::size_t length) {
    if (!entry.state) fatalerror("openlist() zero list");
    liststate& s = *entry.state;
    if (length) std::memset(buffer, 0, length);
    if (s.position > s.size) fatalerror("seek out of file size");
    std::size_t got = readlistat(entry, s.position, buffer, length);
    // Advances by the length asked for, not the bytes got. At 90 of 100, reading 20 returns 10,
    // leaves the rest zero and moves to 110, so the next read is fatal.
    s.position += length;
    return got;
}

void seeklist(listentry& entry, std::int64_t offset, ListSeekMode mode) {
    if (!entry.state) fatalerror("openlist() zero list");
    liststate& s = *entry.state;
    if (mode == ListSeekMode::set) {
        if (offset < 0) fatalerror("seeklist SEEK_SET<0");
        s.position = static_cast<std::uint64_t>(offset);
    } else if (mode == ListSeekMode::move) {
        // Moving back past the start stops at 0. Other negative offsets rely on unsigned
        // wraparound: 10 moved by -4 gives 6. Moves past the end are caught only by the next
        // readlist.
        if (offset < 0 && static_cast<std::uint64_t>(-offset) > s.position)
            s.position = 0;
        else
            s.position += static_cast<std::uint64_t>(offset);
    }
}

std::optional<Buffer> loadlist(listentry& entry) {
    if (!openlist(entry)) return std::nullopt;
    liststate& s = *entry.state;
    if (!s.plainfile) {
        // Moving the data out avoids a copy but empties the state, so the level is closed and its
        // next use has to load it again.
        Buffer content = std::move(s.data);
        entry.state.reset();
        return content;
    }
    Buffer all(static_cast<std::size_t>(s.size));
    if (readlistat(entry, 0, all.data(), all.size()) != all.size()) fatalerror("read error ('%s')", entry.name.c_str());
    return all;
}

std::optional<std::uint64_t> listsize(listentry& entry) {
    if (entry.isroot()) {
        if (!openlist(entry)) return std::nullopt;
        return entry.state->size;
    }
    if (!openlist(*entry.parent)) return std::nullopt;
    std::uint8_t head[headerbytes] = {};
    std::size_t got = std::min<std::uint64_t>(entry.size, headerbytes);
    if (entry.offset < entry.parent->state->size) got = readlistat(*entry.parent, entry.offset, head, got);
    std::uint32_t unpacked = 0;
    if (!compressedsize(head, got, unpacked)) return entry.size;
    bool wasopen = entry.state != nullptr;
    if (!wasopen && !openlistlevel(entry)) return std::nullopt;
    std::uint64_t size = entry.state->size;
    // A member opened just to learn its unpacked size is closed again; one that was open before
    // keeps its state.
    if (!wasopen) entry.state.reset();
    return size;
}

void closelist(listentry& entry, bool parents) {
    // Children are closed without their parents, since the loop below releases the ancestors once,
    // and only on request.
    if (entry.children)
        for (listentry& child : entry.children->entries) closelist(child, false);
    entry.state.reset();
    if (parents)
        for (listentry* e = entry.parent; e; e = e->parent) e->state.reset();
}

void closedirfiles(ListDir& dir) {
    for (listentry& e : dir.entries) closelist(e, false);
    if (dir.container) closelist(*dir.container, true);
}

} // namespace nardex
