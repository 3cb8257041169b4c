// The game database `cmn/fifa.db` as far as kits go: the header's two 24-bit table offsets, the
// kit table's header and its 32-byte kit records. Written by the demo game, read and grown by the
// main program; each record writes only the fields it names and leaves the other bytes as they are.
#pragma once

#include "gameformats/byteblocks.h"

#include <cstddef>
#include <cstdint>

namespace kittools {

// The offsets of the kit table and of the table after it (bytes 47 and 51 are not part of them).
struct FifaDbHeader {
    static constexpr std::size_t kittableat = 44;
    static constexpr std::size_t nexttableat = 48;
    static constexpr std::size_t size = 51;
    static constexpr std::uint32_t maxoffset = 0xFFFFFF;

    std::uint32_t kittable = 0;
    std::uint32_t nexttable = 0;

    static FifaDbHeader read(ByteReader in) { return {in.le24(kittableat), in.le24(nexttableat)}; }
    void write(ByteWriter& out) const {
        const std::size_t base = out.pos();
        out.at(base + kittableat).le24(kittable);
        out.at(base + nexttableat).le24(nexttable);
    }
};

// The kit table opens with a 16-bit record count and 6 bytes kept as they are.
struct KitTableHeader {
    static constexpr std::size_t countat = 0;
    static constexpr std::size_t size = 8;
    static constexpr std::uint32_t maxcount = 0xFFFF;

    std::uint32_t count = 0;

    static KitTableHeader read(ByteReader in) { return {in.le16(countat)}; }
    void write(ByteWriter& out) const {
        const std::size_t base = out.pos();
        out.at(base + countat).le16(count);
        out.at(base + size);
    }
};

// A kit record: the team id in bytes 0-1 and the kit code in byte 4; the other bytes describe the
// kit's colours and style.
struct KitRecord {
    static constexpr std::size_t teamat = 0;
    static constexpr std::size_t codeat = 4;
    static constexpr std::size_t size = 32;

    std::uint32_t team = 0;
    std::uint32_t code = 0;

    static KitRecord read(ByteReader in) { return {in.le16(teamat), in.u8(codeat)}; }
    void write(ByteWriter& out) const {
        const std::size_t base = out.pos();
        out.at(base + teamat).le16(team);
        out.at(base + codeat).u8(code);
        out.at(base + size);
    }
};

} // namespace kittools
