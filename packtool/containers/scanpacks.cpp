// Scanners of the member packs: BIG, C0FB, FST, MAS, APUK and QPP directories.
#include "containers/packrecords.h"
#include "containers/scanbytes.h"
#include "containers/scanhelpers.h"
#include "containers/scanners.h"

namespace nardex {

namespace {

// BIG and C0FB entries: offset and size, then a name ending with a zero byte.
template <class Entry>
std::unique_ptr<ListDir> scannamed(listentry& container, packkind format, std::uint64_t first, std::uint64_t count) {
    ScanBytes in(container);
    // Dividing first keeps `count * Entry::smallest` from overflowing. With 100 bytes and a
    // smallest entry of 10, a count of 11 is refused before anything is reserved or read.
    if (count > in.size() / Entry::smallest || !in.has(first, count * Entry::smallest)) throw CorruptDirectory{};
    auto dir = newdir(container, format);
    dir->entries.reserve(static_cast<std::size_t>(count));
    std::uint64_t at = first;
    for (std::uint64_t i = 0; i < count; ++i) {
        const Entry entry = Entry::read(in.view(at, Entry::nameat));
        // The cursor `at` changes nowhere else in the loop, so the step over a name of varying
        // length to the next entry rests on this call. The fixed fields must therefore be read
        // before it.
        std::string name = in.cstring(at + Entry::nameat, at);
        in.checkextent(entry.offset, entry.size);
        addentry(*dir, std::move(name), entry.offset, entry.size);
    }
    return dir;
}

// MAS and APUK entries: records of one size, each naming its member's offset and size.
template <class Entry>
std::unique_ptr<ListDir> scanfixed(listentry& container, ScanBytes& in, packkind format, std::uint64_t count) {
    auto dir = newdir(container, format);
    for (std::uint64_t i = 0; i < count; ++i) {
        // The position follows from the index alone, so no cursor is carried from one record to
        // the next.
        const Entry entry = Entry::read(in.view(Entry::at(i), Entry::size));
        in.checkextent(entry.offset, entry.length);
        addentry(*dir, entry.name, entry.offset, entry.length);
    }
    return dir;
}

} // namespace

// Null means the container is not of this format, while CorruptDirectory means it was recognised
// but its directory can't be right. Callers must keep the two apart.
std::unique_ptr<ListDir> scanbigf(listentry& container) {
    ScanBytes in(container);
    if (!BigHeader::recognised(in.head())) return nullptr;
    const BigHeader header = BigHeader::read(in.view(0, BigHeader::size));
    return scannamed<BigEntry>(container, packkind::bigf, BigHeader::size, header.count);
}

std::unique_ptr<ListDir> scanc0fb(listentry& container) {
    ScanBytes in(container);
    if (!C0fbHeader::recognised(in.head())) return nullptr;
    const C0fbHeader header = C0fbHeader::read(in.view(0, C0fbHeader::size));
    return scannamed<C0fbEntry>(container, packkind::c0fb, C0fbHeader::size, header.count);
}

std::unique_ptr<ListDir> scanfst(listentry& container) {
    ScanBytes in(container);
    if (!FstRecord::recognised(in.head(), in.size())) return nullptr;
    const std::uint64_t count = in.le32(FstRecord::countat);
    auto dir = newdir(container, packkind::fst);
    // A member ends where the next record's offset says.
    for (std::uint64_t i = 0; i < count; ++i) {
        const FstRecord record = FstRecord::read(in.view(FstRecord::at(i), FstRecord::size));
        // An empty name ends the directory even when the count promises more records.
        if (record.name.empty()) break;
        // The last member needs an end too, so the offset field at index `count`, one past the
        // counted records, is read as well. Offsets 100 and 160 give a member of 60 bytes.
        const std::uint64_t offset = record.offset, end = in.le32(FstRecord::at(i + 1) + FstRecord::offsetat);
        // Tested before the subtraction, which is unsigned: an end of 90 after an offset of 100
        // would wrap to a huge size. Equal values give an empty member.
        if (end < offset) throw CorruptDirectory{};
        in.checkextent(offset, end - offset);
        addentry(*dir, record.name, offset, end - offset);
    }
    return dir;
}

std::unique_ptr<ListDir> scanmas(listentry& container) {
    ScanBytes in(container);
    if (!MasEntry::recognised(in.head(), in.size())) return nullptr;
    return scanfixed<MasEntry>(container, in, packkind::mas, in.le32(MasEntry::countat));
}

std::unique_ptr<ListDir> scanapuk(listentry& container) {
    ScanBytes in(container);
    if (!ApukEntry::recognised(in.head(), in.size())) return nullptr;
    const std::uint64_t count = in.le32(ApukEntry::countat);
    // Only whole records after the header count: 95 bytes with records of 20 allow 4.
    if (count > (in.size() - ApukEntry::headersize) / ApukEntry::size) throw CorruptDirectory{};
    return scanfixed<ApukEntry>(container, in, packkind::apuk, count);
}

// No signature is tested and null is never returned, so the result can't tell a caller whether the
// container really is of this format.
std::unique_ptr<ListDir> scanqpp(listentry& container) {
    ScanBytes in(container);
    // A container too short for its count holds no entries (the header reads as zeros there).
    const QppTable table{in.has(QppTable::countat, 2) ? in.le16(QppTable::countat) : 0};
    const std::uint64_t count = table.count, base = table.base();
    if (count > 0) in.need(0, base);
    auto dir = newdir(container, packkind::qpp);
    for (std::uint64_t i = 0; i < count; ++i) {
        std::string name = in.fixed(table.nameat(i), QppTable::namesize);
        // Stored offsets count from the end of the table, so a stored 0 means `base`.
        std::uint64_t offset = base + in.le32(table.offsetat(i));
        // The last member runs to the end of the container. With base 50, stored offsets 0 and 30
        // and a size of 120, the members span 50 to 80 and 80 to 120.
        std::uint64_t end = i + 1 < count ? base + in.le32(table.offsetat(i + 1)) : in.size();
        if (end < offset) throw CorruptDirectory{};
        in.checkextent(offset, end - offset);
        listentry& e = addentry(*dir, name, offset, end - offset);
        e.type = name;
        // A name starting with '!' keeps the kind the entry already has; an empty name counts as
        // an image.
        if (name.empty() || name[0] != '!') e.kind = EntryKind::image;
        e.width = e.height = 0;
    }
    return dir;
}

} // namespace nardex
