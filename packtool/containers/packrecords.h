// The on-disk records of the packs the tool reads and writes: the BIG and C0FB headers and their
// named entries (big-endian), the FST record table, the MAS and APUK entries, the QPP tables and
// the ORIP header (little-endian).
// Each record names its field offsets, reads itself from a ByteReader and writes itself to a
// ByteWriter; the scanners, the pack writers and pack recognition all go through them.
#pragma once

#include "host/bytes.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace nardex {

// "BIGF", total size, entry count (a 32-bit field of which the writers fill 16 bits) and the size
// of header and directory.
struct BigHeader {
    static constexpr std::string_view magic = "BIGF";
    static constexpr std::size_t totalat = 4;
    static constexpr std::size_t countat = 8;
    static constexpr std::size_t headersizeat = 12;
    static constexpr std::size_t size = 16;

    std::uint32_t total = 0;
    std::uint32_t count = 0;
    std::uint32_t headersize = 0;

    static bool recognised(ByteReader head) { return head.matches(0, magic); }
    static BigHeader read(ByteReader in) { return {in.be32(totalat), in.be32(countat), in.be32(headersizeat)}; }
    void write(ByteWriter& out) const { out.bytes(magic).be32(total).be32(count).be32(headersize); }
};

// 0xC0 0xFB, the size of the directory after the first 4 bytes, entry count; 16 bits each.
struct C0fbHeader {
    static constexpr std::string_view magic = "\xC0\xFB";
    static constexpr std::size_t directorysizeat = 2;
    static constexpr std::size_t countat = 4;
    static constexpr std::size_t size = 6;

    std::uint32_t directorysize = 0;
    std::uint32_t count = 0;

    static bool recognised(ByteReader head) { return head.matches(0, magic); }
    static C0fbHeader read(ByteReader in) { return {in.be16(directorysizeat), in.be16(countat)}; }
    void write(ByteWriter& out) const { out.bytes(magic).be16(directorysize).be16(count); }
};

// A BIG or C0FB directory entry: offset and size of `Width` bytes each, big-endian, then the name
// ending with a zero byte.
template <int Width>
struct NamedEntry {
    static constexpr std::size_t offsetat = 0;
    static constexpr std::size_t sizeat = Width;
    static constexpr std::size_t nameat = 2 * Width;
    // The bytes of an entry with an empty name, the smallest an entry can be.
    static constexpr std::size_t smallest = nameat + 1;

    std::uint32_t offset = 0;
    std::uint32_t size = 0;
    std::string name;

    // Offset and size; the name is read by the caller from `nameat` on.
    static NamedEntry read(ByteReader in) { return {in.be(offsetat, Width), in.be(sizeat, Width), {}}; }
    void write(ByteWriter& out) const { out.be(offset, Width).be(size, Width).bytes(name).u8(0); }
};
using BigEntry = NamedEntry<4>;
using C0fbEntry = NamedEntry<3>;

// The FST record table: a 32-bit count n, then n records of a 32-bit offset and a 64-byte name;
// the last record marks the end of the data (its name is empty). A member runs from its record's
// offset to the next record's.
struct FstRecord {
    static constexpr std::size_t countat = 0;
    static constexpr std::size_t offsetat = 0;
    static constexpr std::size_t nameat = 4;
    static constexpr std::size_t namesize = 64;
    static constexpr std::size_t size = nameat + namesize;
    // Where record i lies; at(n) is where the data of an n-record table begin.
    static constexpr std::uint64_t at(std::uint64_t i) { return 4 + size * i; }

    std::uint32_t offset = 0;
    std::string name;

    static bool recognised(ByteReader head, std::uint64_t filesize);
    static FstRecord read(ByteReader in) { return {in.le32(offsetat), in.text(nameat, namesize)}; }
    void write(ByteWriter& out) const { out.le32(offset).field(name, namesize); }
};

// The header tests of the packs without magic: the first two 32-bit fields of the file against
// its size.
bool ismas(std::uint64_t filesize, std::uint32_t datasize, std::uint32_t count);
bool isfst(std::uint64_t filesize, std::uint32_t firstoffset, std::uint32_t count);

// MAS: a 32-bit entry count and data size, then 32-byte entries of a 16-byte name, offset and size.
struct MasEntry {
    static constexpr std::size_t countat = 0;
    static constexpr std::size_t datasizeat = 4;
    static constexpr std::size_t nameat = 0;
    static constexpr std::size_t offsetat = 16;
    static constexpr std::size_t sizeat = 20;
    static constexpr std::size_t size = 32;
    static constexpr std::uint64_t at(std::uint64_t i) { return 8 + size * i; }

    std::string name;
    std::uint32_t offset = 0;
    std::uint32_t length = 0;

    static MasEntry read(ByteReader in) { return {in.text(nameat, 16), in.le32(offsetat), in.le32(sizeat)}; }
    static bool recognised(ByteReader head, std::uint64_t filesize) {
        return head.has(0, 8) && ismas(filesize, head.le32(datasizeat), head.le32(countat));
    }
};

// APUK: "APUK" and a 32-bit entry count in a 32-byte header, then 32-byte entries of size, offset
// and, at 16, a 16-byte name.
struct ApukEntry {
    static constexpr std::string_view magic = "APUK";
    static constexpr std::size_t countat = 4;
    static constexpr std::size_t headersize = 32;
    static constexpr std::size_t sizeat = 0;
    static constexpr std::size_t offsetat = 4;
    static constexpr std::size_t nameat = 16;
    static constexpr std::size_t size = 32;
    static constexpr std::uint64_t at(std::uint64_t i) { return headersize + size * i; }

    std::uint32_t length = 0;
    std::uint32_t offset = 0;
    std::string name;

    static ApukEntry read(ByteReader in) { return {in.le32(sizeat), in.le32(offsetat), in.text(nameat, 16)}; }
    static bool recognised(ByteReader head, std::uint64_t filesize) {
        return head.matches(0, magic) && filesize >= headersize;
    }
};

inline bool FstRecord::recognised(ByteReader head, std::uint64_t filesize) {
    return head.has(0, 8) && isfst(filesize, head.le32(at(0) + offsetat), head.le32(countat));
}

// QPP: a 16-bit entry count at 4, then the entries' four-character names, then their 32-bit
// offsets counted from the end of both tables; an entry runs to the next one's offset.
struct QppTable {
    static constexpr std::size_t countat = 4;
    static constexpr std::size_t namesat = 6;
    static constexpr std::size_t namesize = 4;
    static constexpr std::size_t offsetsize = 4;

    std::uint64_t count = 0;

    std::uint64_t nameat(std::uint64_t i) const { return namesat + namesize * i; }
    std::uint64_t offsetat(std::uint64_t i) const { return namesat + namesize * count + offsetsize * i; }
    // Where the entries' data begin: the offsets count from here.
    std::uint64_t base() const { return namesat + (namesize + offsetsize) * count; }
};

// ORIP object: the offset of the object's name at 12, the count and offset of its table of
// 24-byte rows at 48 and 52; each row begins with its name ending with a zero byte.
struct OripHeader {
    static constexpr std::string_view magic = "ORIP";
    static constexpr std::size_t nameoffsetat = 12;
    static constexpr std::size_t rowcountat = 48;
    static constexpr std::size_t rowtableat = 52;
    static constexpr std::size_t rowsize = 24;

    static bool recognised(ByteReader head) { return head.matches(0, magic); }
};

} // namespace nardex
