// The SHPI ("FSH") file header and its directory entries: where the file's size, entry count,
// directory id and each entry's name and record offset lie. Read by the scanner and the kit tools,
// written by SHPI building and the kit tools.
#pragma once

#include "host/bytes.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace nardex {

// "SHPI", total size, entry count and four-character directory id, little-endian.
struct ShpiFileHeader {
    static constexpr std::size_t magicat = 0;
    static constexpr std::size_t totalat = 4;
    static constexpr std::size_t countat = 8;
    static constexpr std::size_t idat = 12;
    static constexpr std::size_t size = 16;

    std::string magic = "SHPI";
    std::uint32_t total = 0;
    std::uint32_t count = 0;
    std::string id; // "GIMX" and the like, its four bytes as they stand

    // Files are recognised by the first three letters of the magic.
    static bool recognised(ByteReader head) { return head.matches(0, "SHP"); }
    static ShpiFileHeader read(ByteReader in) {
        return {in.raw(magicat, 4), in.le32(totalat), in.le32(countat), in.raw(idat, 4)};
    }
    // The directory id as the listings name it: up to its first zero byte.
    std::string idname() const { return id.substr(0, id.find('\0')); }
    void write(ByteWriter& out) const {
        const std::size_t base = out.pos();
        out.field(magic, 4).le32(total).le32(count).field(id, 4);
        out.at(base + size);
    }
};

// Directory entry i, at 16 + 8i: the entry's four-character name and its record's offset.
struct ShpiDirEntry {
    static constexpr std::size_t nameat = 0;
    static constexpr std::size_t offsetat = 4;
    static constexpr std::size_t size = 8;
    static constexpr std::uint64_t at(std::uint64_t i) { return ShpiFileHeader::size + size * i; }

    std::string name;
    std::uint32_t offset = 0;

    static ShpiDirEntry read(ByteReader in) { return {in.text(nameat, 4), in.le32(offsetat)}; }
    void write(ByteWriter& out) const { out.field(name, 4).le32(offset); }
};

} // namespace nardex
