// The byte reader at the edges of its block, the writer's cursor and growth, and the pack and SHPI
// records read back from what they write.
#include "containers/packrecords.h"
#include "host/bytes.h"
#include "shpi/shpifile.h"
#include "shpi/shpirecord.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace nardex;

namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(ByteReader, ReadsInsideTheBlockOnly) {
    // Five bytes make the 4-byte reads at offset 3 run over the end. Bytes that do not exist count
    // as zero: le32(3) sees 04 05 00 00 and gives 0x0504, while be32(3) gives 0x04050000. The
    // offset SIZE_MAX - 1 catches an index that wraps, since adding 2 to it lands back on byte 0
    // and would bring in real data.
    const Bytes block = {0x01, 0x02, 0x03, 0x04, 0x05};
    const ByteReader in(block);
    struct Case {
        const char* name;
        std::uint32_t got, want;
    } cases[] = {
        {"le16", in.le16(0), 0x0201},
        {"le24", in.le24(1), 0x040302},
        {"le32", in.le32(1), 0x05040302},
        {"be16", in.be16(3), 0x0405},
        {"be24", in.be24(0), 0x010203},
        {"be32", in.be32(0), 0x01020304},
        {"be of 3", in.be(2, 3), 0x030405},
        {"le32 running past the end", in.le32(3), 0x0504},
        {"be32 running past the end", in.be32(3), 0x04050000},
        {"far past the end", in.le32(SIZE_MAX - 1), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.name;
    // Little-endian FE FF is 0xFFFE, which is -2 as a signed 16-bit value; the swapped order would
    // give -257.
    EXPECT_EQ(ByteReader(Bytes{0xFE, 0xFF}).s16(0), -2);
}

TEST(ByteReader, HasAndPartsNeverWrapAround) {
    const Bytes block(8, 'a');
    const ByteReader in(block);
    EXPECT_TRUE(in.has(0, 8));
    EXPECT_TRUE(in.has(8, 0));
    EXPECT_FALSE(in.has(1, 8));
    EXPECT_FALSE(in.has(9, 0));
    // Added naively, 4 + SIZE_MAX wraps to 3 and SIZE_MAX + 2 wraps to 1, and both would seem to
    // fit in 8 bytes. An empty range is accepted at offset 8, the very end, but not at 9.
    EXPECT_FALSE(in.has(4, SIZE_MAX));
    EXPECT_FALSE(in.has(SIZE_MAX, 2));
    EXPECT_EQ(in.from(6).size, 2u);
    EXPECT_EQ(in.from(6, 1).size, 1u);
    // The remaining length must not be computed as 8 - 9, which is huge when unsigned; a start
    // past the end gives an empty view.
    EXPECT_EQ(in.from(9).size, 0u);
    // raw shortens a range that overruns the block, whereas matches needs the whole text to be
    // present.
    EXPECT_EQ(in.raw(6, 4), "aa");
    EXPECT_FALSE(in.matches(6, "aaa"));
    // text stops at the first zero byte and raw keeps it, so the expected raw string needs its
    // explicit length of 4.
    EXPECT_EQ(ByteReader(Bytes{'a', 'b', 0, 'c'}).text(0, 4), "ab");
    EXPECT_EQ(ByteReader(Bytes{'a', 'b', 0, 'c'}).raw(0, 4), std::string("ab\0c", 4));
}

TEST(ByteWriter, AppendsAndGrowsAtItsCursor) {
    Bytes out = {0xAA};
    ByteWriter w(out);
    // Without a start position the writer begins at the end of the existing buffer, so 0xAA
    // survives.
    w.be16(0x0102).le24(0x030405);
    EXPECT_EQ(out, (Bytes{0xAA, 0x01, 0x02, 0x05, 0x04, 0x03}));
    // A field past the end grows the buffer with zero bytes; a field inside overwrites in place.
    w.at(8).u8(7);
    EXPECT_EQ(out, (Bytes{0xAA, 0x01, 0x02, 0x05, 0x04, 0x03, 0, 0, 7}));
    // field writes exactly two bytes, cutting "xyz" to "xy". The le32 then covers offsets 3 to 6
    // and leaves the cursor at 7, with the last two bytes untouched.
    w.at(1).field("xyz", 2).le32(0x01000000);
    EXPECT_EQ(out, (Bytes{0xAA, 'x', 'y', 0, 0, 0, 1, 0, 7}));
    EXPECT_EQ(w.pos(), 7u);
}

TEST(Records, ReadBackWhatTheyWrite) {
    Bytes out;
    ByteWriter w(out);
    BigHeader{1000, 2, 40}.write(w);
    BigEntry{40, 7, "a\\b"}.write(w);
    C0fbHeader{0x1234, 3}.write(w);
    C0fbEntry{0xABCDEF, 0x10, "c"}.write(w);
    FstRecord{77, "name"}.write(w);
    ShpiFileHeader{"SHPI", 99, 1, "GIMX"}.write(w);
    ShpiDirEntry{"kit ", 32}.write(w);
    // The BIG entry takes 8 bytes plus "a\b" and its zero, 12 in all; the C0FB entry takes 6 plus
    // "c" and its zero, 8 in all.
    ASSERT_EQ(out.size(), 16u + 12u + 6u + 8u + 68u + 16u + 8u);

    const ByteReader in(out);
    std::size_t at = 0;
    const BigHeader big = BigHeader::read(in.from(at));
    EXPECT_TRUE(BigHeader::recognised(in));
    EXPECT_EQ(big.total, 1000u);
    EXPECT_EQ(big.count, 2u);
    EXPECT_EQ(big.headersize, 40u);
    at += BigHeader::size;
    const BigEntry entry = BigEntry::read(in.from(at));
    EXPECT_EQ(entry.offset, 40u);
    EXPECT_EQ(entry.size, 7u);
    // The 8-byte window reaches into the next record, so only the terminating zero ends the name.
    EXPECT_EQ(in.text(at + BigEntry::nameat, 8), "a\\b");
    at += BigEntry::nameat + 4;
    const C0fbHeader c0fb = C0fbHeader::read(in.from(at));
    EXPECT_TRUE(C0fbHeader::recognised(in.from(at)));
    EXPECT_EQ(c0fb.directorysize, 0x1234u);
    EXPECT_EQ(c0fb.count, 3u);
    at += C0fbHeader::size;
    EXPECT_EQ(C0fbEntry::read(in.from(at)).offset, 0xABCDEFu);
    EXPECT_EQ(C0fbEntry::read(in.from(at)).size, 0x10u);
    at += C0fbEntry::nameat + 2;
    const FstRecord fst = FstRecord::read(in.from(at));
    EXPECT_EQ(fst.offset, 77u);
    EXPECT_EQ(fst.name, "name");
    at += FstRecord::size;
    const ShpiFileHeader shpi = ShpiFileHeader::read(in.from(at));
    EXPECT_TRUE(ShpiFileHeader::recognised(in.from(at)));
    EXPECT_EQ(shpi.total, 99u);
    EXPECT_EQ(shpi.count, 1u);
    EXPECT_EQ(shpi.idname(), "GIMX");
    at += ShpiFileHeader::size;
    EXPECT_EQ(ShpiDirEntry::read(in.from(at)).name, "kit ");
    EXPECT_EQ(ShpiDirEntry::read(in.from(at)).offset, 32u);
}

TEST(Records, ShpiRecordHeaderKeepsANegativeAttachedDistance) {
    Bytes out(16, 0xEE);
    ByteWriter w(out, 0);
    shpiheader{0x7B, -16, 640, 480}.write(w);
    // -16 is stored in three little-endian bytes as F0 FF FF, 640 as 80 02 and 480 as E0 01. The
    // ninth byte must still be the 0xEE filler, which proves that the header writes eight bytes
    // and no more.
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 9), (Bytes{0x7B, 0xF0, 0xFF, 0xFF, 0x80, 0x02, 0xE0, 0x01, 0xEE}));
    const auto back = readshpiheader(out);
    ASSERT_TRUE(back);
    // The 24-bit field has to be sign-extended on reading; otherwise -16 would come back as
    // 16777200.
    EXPECT_EQ(back->attached, -16);
    EXPECT_EQ(back->width, 640);
    EXPECT_EQ(back->height, 480);
}

} // namespace
