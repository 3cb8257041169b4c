// Nested container I/O: a file on disk, a member of a pack, a pack inside a pack and an image
// record inside an SHPI file are all `listentry` records, chained to the container holding them,
// and each is opened and read as one byte stream through that chain (decompressing EA-compressed
// levels on the way).
//
// Ownership: a root entry (the file on disk) owns the directory scanned from it, every entry of
// that directory owns the directory scanned from it, and so on; `parent` pointers run back up.
// Entries never move once a directory has been sorted, so parent pointers stay valid.
#pragma once

#include "containers/packformats.h"
#include "host/caseless.h" // entry names sort and match by its fold
#include "host/files.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nardex {

struct listentry;
struct ListDir;

// Kind of an entry's content, a set of bits (the listing prints width, height and type name for
// any kind but plain data).
enum class EntryKind : unsigned {
    plain = 0,
    image = 1,      // an SHPI image record, a QPP picture
    rawpicture = 2, // tested by image loading, never set by the scanners
    imagefile = 4,  // always together with image (an image file inside a pack)
    whole = 8,      // a whole ORIP object
};
constexpr EntryKind operator|(EntryKind a, EntryKind b) {
    return static_cast<EntryKind>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
// True when `kind` holds the bit `bit`.
constexpr bool hasbit(EntryKind kind, EntryKind bit) {
    return (static_cast<unsigned>(kind) & static_cast<unsigned>(bit)) != 0;
}

// Pixel class of an SHPI image record.
enum class PixelClass : int { unknown = 0, indexed = 1, truecolour = 2 };

// The open state of one level. An uncompressed file on disk is read on demand through its file;
// every other level holds its whole (decompressed) content in memory.
struct liststate {
    Buffer data;                // the content, unless this is a plain file
    bool plainfile = false;     // read on demand from the outer file
    std::unique_ptr<File> file; // the outer file's handle, opened on the first read
    std::uint64_t position = 0; // read position inside the content
    std::uint64_t size = 0;     // content size (after decompression)
};

struct listentry {
    listentry() = default;
    listentry(listentry&&) noexcept = default;
    listentry& operator=(listentry&&) noexcept = default;
    ~listentry();

    std::string path; // the file on disk holding the whole chain
    std::string name; // name in the container's directory (root: the path given)
    std::string type; // short text of listings: "----", an SHPI directory id, "ORIP", ...
    EntryKind kind = EntryKind::plain;
    bool container = false;                  // recognised as a container by entry identification
    PixelClass pixels = PixelClass::unknown; // of an SHPI image
    bool decompressed = false;               // the data were decompressed when the entry was opened
    listentry* parent = nullptr;             // container whose directory holds this entry; none for a root
    std::unique_ptr<ListDir> children;       // directory scanned from this entry
    std::unique_ptr<liststate> state;        // open state, none while closed
    std::uint64_t offset = 0;                // position of the data inside the container's (decompressed) data
    std::uint64_t size = 0;                  // size as stored in the container
    int width = -1, height = -1;             // picture size when known

    bool isroot() const { return parent == nullptr; }
};

// The directory of one container, in listing order.
struct ListDir {
    listentry* container = nullptr;
    packkind format = packkind::none; // the format whose scanner built it
    std::vector<listentry> entries;
};

// A root entry for a file on disk: path and name are the path given, size the file's size.
std::unique_ptr<listentry> makeroot(const std::string& path, std::uint64_t size);

// Opens every level from the outermost container down to the entry and sets each level's read
// position to 0; false when a level cannot be opened (a missing outer file).
bool openlist(listentry& entry);
// Opens this one level (its container must be open).
bool openlistlevel(listentry& entry);
// Reads `length` bytes at the entry's position (the entry must be open) and advances it; bytes
// beyond the content read as 0. Gives the number of bytes that came from the content.
std::size_t readlist(listentry& entry, void* buffer, std::size_t length);
// How seeklist moves the read position; values of other codes change nothing.
enum class ListSeekMode : int { set = 0, move = 1 };
// ListSeekMode::set sets the position (negative: fatal), ListSeekMode::move moves it (not below 0).
void seeklist(listentry& entry, std::int64_t offset, ListSeekMode mode);
// Reads the open level's content at a position without moving its read position; gives the
// number of bytes that exist there.
std::size_t readlistat(listentry& level, std::uint64_t at, void* buffer, std::size_t length);
// The outer file of a level read on demand (opened now when needed), or none for a level whose
// content is held in memory. The level must be open.
File* plainfile(listentry& level);
// Opens the chain and gives the entry's whole (decompressed) content; none when the chain cannot
// be opened. The containers stay open; the entry's own content moves to the caller, so the entry
// reopens on its next use.
std::optional<Buffer> loadlist(listentry& entry);
// The entry's content size after decompression, reading no more than its first bytes unless it is
// compressed (then it is decoded to learn the size, as loadlist would). The entry's own state is
// not kept. None when the chain cannot be opened.
std::optional<std::uint64_t> listsize(listentry& entry);
// Releases the entry's open state and those of every directory below it; with `parents` also the
// states of all containers above it.
void closelist(listentry& entry, bool parents);
// Releases the open states of every entry of the directory, of everything below them and of
// all their containers; used before the outer file is rewritten. Levels reopen on demand.
void closedirfiles(ListDir& dir);

} // namespace nardex
