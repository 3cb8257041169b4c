// BIGF, C0FB and FST fit checks and writers. Offsets and sizes are laid out first, so the header and directory
// go out in one write and the members follow one at a time.
#include "containers/packwriters.h"

#include "containers/packrecords.h"
#include "host/host.h"

#include <type_traits>

namespace nardex {

namespace {

// Turns an edited member list into the bytes of a BIGF, C0FB or FST pack. Checks and writers both
// start from the undeleted members, and for BIGF and C0FB they share one layout function, so a
// check judges the very offsets that get written. The writers narrow offsets, sizes and counts
// without testing them, so the matching check has to come first. The member pointers refer into
// the caller's vector, which must stay unchanged meanwhile.
std::vector<const packentry*> kept(const std::vector<packentry>& entries) {
    std::vector<const packentry*> out;
    for (const packentry& e : entries)
        if (!e.deleted) out.push_back(&e);
    return out;
}

// Layout of the padded formats: header size H (rounded to 4) and each member's offset.
struct Layout {
    std::uint64_t header = 0;
    std::vector<std::uint64_t> offsets;
    std::uint64_t total = 0;
};

// An entry takes `perentry` bytes plus its name and a zero byte. For BIGF (16 fixed, 8 per entry),
// members "ab" of 5 bytes and "c" of 8 give 16 + 11 + 10 = 37, rounded to 40; the offsets are 40
// and 48, the total 56.
Layout padded(const std::vector<const packentry*>& members, std::uint64_t fixed, std::uint64_t perentry) {
    Layout l;
    l.header = fixed;
    for (const packentry* e : members) l.header += perentry + e->name.size() + 1;
    l.header = round4(l.header);
    l.total = l.header;
    for (const packentry* e : members) {
        l.offsets.push_back(l.total);
        l.total += round4(e->size);
    }
    return l;
}

void progress(const PackSink& out, const char* line) {
    if (out.showsprogress()) printlog("%s", line);
}

// Streams the members, each followed by `pad` zero bytes up to a multiple of 4 when asked.
void writemembers(PackSink& out, const std::vector<const packentry*>& members, const MemberBytes& bytes, bool pad,
                  const char* readfailure, const char* aftereach) {
    for (const packentry* e : members) {
        if (!bytes(*e, out)) fatalerror("%s", readfailure);
        // The padding follows from the recorded size, so the callback must deliver exactly that
        // many bytes or later members miss their offsets. A size of 5 gets 3 zeros.
        if (pad && e->size % 4) out.zeros(static_cast<std::size_t>(round4(e->size) - e->size));
        if (aftereach) progress(out, aftereach);
    }
}

const char* const readerrortext = "read error while reading from packfile\n";

} // namespace

void PackSink::zeros(std::size_t count) {
    static const std::uint8_t none[64] = {};
    // A count of 130 goes out as 64, 64 and 2; the last write takes whatever is left.
    for (; count > sizeof none; count -= sizeof none) write(none, sizeof none);
    write(none, count);
}

void writeerror(int error) {
    fatalreason(error, "write error while writing to packfile (disk full?)\n");
}

void readerror(int error) {
    fatalreason(error, "%s", readerrortext);
}

void fitsbigf(const std::vector<packentry>& entries) {
    auto members = kept(entries);
    if (members.size() > 0xFFFF) fatalerror("too many files for a BIG packfile (%zu, at most 65535)", members.size());
    // No offset, size or header exceeds the total, so testing the total against 32 bits covers
    // them all.
    if (padded(members, BigHeader::size, BigEntry::nameat).total > 0xFFFFFFFFULL)
        fatalerror("BIG packfile would be larger than 4 GB");
}

void fitsc0fb(const std::vector<packentry>& entries) {
    auto members = kept(entries);
    if (members.size() > 0xFFFF) fatalerror("too many files for a C0FB packfile (%zu, at most 65535)", members.size());
    Layout l = padded(members, C0fbHeader::size, C0fbEntry::nameat);
    // The stored directory size leaves out the first 4 bytes; as the header is a multiple of 4,
    // 65536 is the largest that passes.
    if (l.header - 4 > 0xFFFF) fatalerror("C0FB packfile directory too large");
    for (std::size_t i = 0; i < members.size(); ++i)
        if (l.offsets[i] > 0xFFFFFF || members[i]->size > 0xFFFFFF)
            fatalerror("'%s' does not fit into a C0FB packfile (offsets and sizes below 16 MB)",
                       members[i]->name.c_str());
}

void fitsfst(const std::vector<packentry>& entries) {
    auto members = kept(entries);
    std::uint64_t total = FstRecord::at(members.size() + 1);
    for (const packentry* e : members) {
        if (e->name.size() >= FstRecord::namesize)
            fatalerror("filename '%s' is too long for an FST packfile", e->name.c_str());
        // Sizes are summed unpadded: a member's length is read from the next record's offset, so
        // padding would count as data.
        total += e->size;
    }
    if (total > 0xFFFFFFFFULL) fatalerror("FST packfile would be larger than 4 GB");
}

namespace {

// BIGF and C0FB: a header, then per member its entry (offset, size, name), padded to H; the
// members follow, each padded to 4.
template <class Header, class Entry>
void writenamed(PackSink& out, const std::vector<packentry>& entries, const MemberBytes& bytes) {
    auto members = kept(entries);
    Layout l = padded(members, Header::size, Entry::nameat);
    progress(out, "creating header\n");
    Buffer head;
    ByteWriter w(head);
    if constexpr (std::is_same_v<Header, BigHeader>)
        BigHeader{static_cast<std::uint32_t>(l.total), static_cast<std::uint32_t>(members.size()),
                  static_cast<std::uint32_t>(l.header)}
            .write(w);
    else
        C0fbHeader{static_cast<std::uint32_t>(l.header - 4), static_cast<std::uint32_t>(members.size())}.write(w);
    for (std::size_t i = 0; i < members.size(); ++i)
        Entry{static_cast<std::uint32_t>(l.offsets[i]), static_cast<std::uint32_t>(members[i]->size), members[i]->name}
            .write(w);
    // The entries written come to the unrounded header size, so this adds up to 3 zero bytes;
    // without them the first member would start ahead of its offset.
    head.resize(static_cast<std::size_t>(l.header), 0);
    out.write(head.data(), head.size());
    progress(out, "writing data\n");
    writemembers(out, members, bytes, true, readerrortext, nullptr);
}

} // namespace

void writebigf(PackSink& out, const std::vector<packentry>& entries, const MemberBytes& bytes) {
    writenamed<BigHeader, BigEntry>(out, entries, bytes);
}

void writec0fb(PackSink& out, const std::vector<packentry>& entries, const MemberBytes& bytes) {
    writenamed<C0fbHeader, C0fbEntry>(out, entries, bytes);
}

void writefst(PackSink& out, const std::vector<packentry>& entries, const MemberBytes& bytes) {
    auto members = kept(entries);
    const std::uint64_t n = members.size() + 1;
    progress(out, "creating header\n");
    Buffer head;
    ByteWriter w(head);
    w.le32(n);
    std::uint64_t offset = FstRecord::at(n);
    for (const packentry* e : members) {
        FstRecord{static_cast<std::uint32_t>(offset), e->name}.write(w);
        offset += e->size;
    }
    // Gives the last member its end. Two members of 5 and 10 bytes make n 3, so their offsets are
    // 208 and 213 and this record holds 223.
    FstRecord{static_cast<std::uint32_t>(offset), {}}.write(w);
    out.write(head.data(), head.size());
    progress(out, "writing data");
    writemembers(out, members, bytes, false, "\nread error while reading from packfile\n", ".");
    progress(out, "\n");
}

} // namespace nardex
