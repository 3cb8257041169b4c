// SHPI pixel types and palette records: decoding, encoding, bounds and the palette choice.
#include "shpi/palette.h"
#include "shpi/shpirecord.h"

#include <gtest/gtest.h>

#include <random>

using namespace nardex;

namespace {

// Checks the pixel and palette codecs with tables of small hand-made records. A PixelCase is
// decoded into separate index, RGB and alpha planes, which are then encoded again and compared
// with the stored bytes. The palette tests build a record with palrecord, read it into a Palette
// of 256 RGBA slots and inspect those slots, or write the slots back into a record. The last tests
// cover which directory entry is chosen as the palette and where its data begin.
struct PixelCase {
    std::uint8_t type;
    int width;
    Buffer stored;
    Buffer index;     // expected index plane (indexed types)
    Buffer rgb;       // expected RGB plane (truecolour types)
    Buffer alpha;     // expected alpha plane, empty when the type has none
    Buffer reencoded; // what encoding the decoded planes gives; empty: the stored bytes
};

TEST(PixelTypes, DecodeAndEncodeEveryType) {
    // Multi-byte pixels are stored low byte first. For 0x6D the bytes 23 F1 form F123 hex: alpha
    // F, red 1, green 2, blue 3, each times 16, giving 240 and 16, 32, 48. Type 0x40 packs two
    // pixels a byte with the low nibble first, so 21 hex reads as 1, 2.
    const PixelCase cases[] = {
        {0x40, 4, {0x21, 0x43}, {1, 2, 3, 4}, {}, {}, {}},
        {0x41, 2, {5, 200}, {5, 200}, {}, {}, {}},
        {0x7B, 2, {0, 255}, {0, 255}, {}, {}, {}},
        {0x7C, 2, {7, 9}, {7, 9}, {}, {}, {}},
        {0x6D, 1, {0x23, 0xF1}, {}, {16, 32, 48}, {240}, {}},
        // Bit 5 of 0x78 is no part of green: read as nothing, written as 0.
        {0x78, 2, {0xDF, 0xFF, 0x20, 0x00}, {}, {248, 248, 248, 0, 0, 0}, {}, {0xDF, 0xFF, 0x00, 0x00}},
        {0x7E, 2, {0x00, 0x80, 0xFF, 0x7F}, {}, {0, 0, 0, 248, 248, 248}, {255, 0}, {}},
        {0x7F, 1, {1, 2, 3}, {}, {3, 2, 1}, {}, {}},
        {0x7D, 1, {1, 2, 3, 4}, {}, {3, 2, 1}, {4}, {}},
        // The compressed bit does not change the pixel type.
        {0xFD, 1, {1, 2, 3, 4}, {}, {3, 2, 1}, {4}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "type 0x" << std::hex << int(c.type));
        PixelPlanes planes;
        ASSERT_TRUE(decodepixels(c.type, c.stored.data(), c.stored.size(), c.width, 1, planes));
        EXPECT_EQ(planes.index, c.index);
        EXPECT_EQ(planes.rgb, c.rgb);
        EXPECT_EQ(planes.alpha, c.alpha);
        // Encoding takes the planes just decoded, so a channel or bit order that decode and encode
        // disagree on shows up here.
        EXPECT_EQ(encodepixels(c.type, c.width, 1, planes.index, planes.rgb, planes.alpha),
                  c.reencoded.empty() ? c.stored : c.reencoded);
    }
}

TEST(PixelTypes, ShortDataDecodeWhatIsThereAndZeroTheRest) {
    const Buffer stored = {1, 2, 3, 4, 5, 6, 7}; // one and three quarters of 0x7D pixels
    PixelPlanes planes;
    // The second pixel has 3 of its 4 bytes and is dropped whole, not filled in part, while the
    // planes still cover all 2×2 pixels.
    ASSERT_TRUE(decodepixels(0x7D, stored.data(), stored.size(), 2, 2, planes));
    EXPECT_EQ(planes.rgb, (Buffer{3, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(planes.alpha, (Buffer{4, 0, 0, 0}));
    // Three 4-bit pixels need two bytes but one is given: the byte 01 yields 1 and 0, and the
    // third pixel is zero. The planes object is reused, so each decode must also replace what the
    // previous one left.
    ASSERT_TRUE(decodepixels(0x40, stored.data(), 1, 3, 1, planes));
    EXPECT_EQ(planes.index, (Buffer{1, 0, 0}));
    // A null pointer is allowed when the size is 0.
    ASSERT_TRUE(decodepixels(0x41, nullptr, 0, 2, 1, planes));
    EXPECT_EQ(planes.index, (Buffer{0, 0}));
}

TEST(PixelTypes, UnknownTypesAndHugeSizesAreNoImage) {
    PixelPlanes planes;
    const Buffer stored(64, 0);
    EXPECT_FALSE(decodepixels(0x60, stored.data(), stored.size(), 2, 2, planes)); // DXT1 and friends
    // Missing pixel data alone would still decode, as the test above shows; here it is the size
    // that is refused, 65535 × 65535 being over four thousand million pixels.
    EXPECT_FALSE(decodepixels(0x7D, stored.data(), stored.size(), 65535, 65535, planes));
    // 0x22 is a palette layout and no pixel type.
    EXPECT_EQ(pixelformat(0x22), nullptr);
    ASSERT_NE(pixelformat(0xFD), nullptr);
    // The lookup drops the compressed bit, so FD hex finds the entry of 7D.
    EXPECT_EQ(pixelformat(0xFD)->type, 0x7D);
    EXPECT_STREQ(pixelformat(0x78)->name, "15b RGB");
    // A type outside the table is written one index byte a pixel.
    EXPECT_EQ(encodepixels(0x60, 2, 1, Buffer{3, 4}, {}, {}), (Buffer{3, 4}));
}

TEST(RecordHeader, FieldsAndSignedAttachedOffset) {
    Buffer r = {0x7B, 0x10, 0x02, 0x00, 0x80, 0x00, 0x40, 0x00, 1, 2, 3, 4, 5, 6, 7, 8};
    auto h = readshpiheader({r.data(), r.size()});
    ASSERT_TRUE(h);
    EXPECT_EQ(h->type, 0x7B);
    // 528 lies far outside these 16 bytes: reading the header does not check the offset against
    // the record, so whoever follows it has to.
    EXPECT_EQ(h->attached, 0x210);
    EXPECT_EQ(h->width, 128);
    EXPECT_EQ(h->height, 64);
    r[1] = 0xF0, r[2] = 0xFF, r[3] = 0xFF;
    // The 24-bit offset is sign-extended: FFFFF0 hex becomes -16, not 16777200.
    EXPECT_EQ(readshpiheader({r.data(), r.size()})->attached, -16);
    EXPECT_FALSE(readshpiheader({r.data(), 15}));
}

// A palette record: header with type, count at 4, first index at 10, then the entries.
Buffer palrecord(std::uint8_t type, int count, int first, const Buffer& entries) {
    // The entries start right after the 16 header bytes, and the header fields not set here stay
    // zero.
    Buffer r(16 + entries.size(), 0);
    r[0] = type;
    // A negative count or first index is stored as its low 16 bits, so -1 becomes FF FF and has to
    // be read back as signed.
    r[4] = std::uint8_t(count), r[5] = std::uint8_t(count >> 8);
    r[10] = std::uint8_t(first), r[11] = std::uint8_t(first >> 8);
    std::copy(entries.begin(), entries.end(), r.begin() + 16);
    return r;
}

// Copies the RGBA bytes of the slots from `from` up to but not including `to`.
Buffer slots(const Palette& p, int from, int to) {
    return Buffer(p.begin() + from * 4, p.begin() + to * 4);
}

TEST(PaletteRecords, EveryTypeReadsItsLayout) {
    struct Case {
        std::uint8_t type;
        Buffer entry;    // one entry as stored
        Buffer expected; // red, green, blue, alpha read
    };
    // The 6-bit types multiply by 4, so 63 becomes 252. In 0x23 the word 0C41 hex has red in its
    // low five bits: 1, 2, 3 times 8 give 8, 16, 24. In 0x29 the word 0883 hex has blue lowest and
    // skips bit 5 before green, with the same result. 0x2E adds an alpha byte after the word and a
    // byte that is ignored.
    const Case cases[] = {
        {0x22, {63, 0, 1}, {252, 0, 4, 255}},        {0x40, {1, 2, 3}, {4, 8, 12, 255}},
        {0xC0, {1, 2, 3}, {4, 8, 12, 255}},          {0x23, {0x41, 0x0C}, {8, 16, 24, 255}},
        {0x2D, {0x41, 0x0C}, {8, 16, 24, 255}},      {0x24, {10, 20, 30}, {10, 20, 30, 255}},
        {0x29, {0x83, 0x08}, {8, 16, 24, 255}},      {0x6F, {0x83, 0x08}, {8, 16, 24, 255}},
        {0x2A, {1, 2, 3, 4}, {3, 2, 1, 4}},          {0x7C, {1, 2, 3, 4}, {3, 2, 1, 4}},
        {0x2E, {0x41, 0x0C, 99, 7}, {8, 16, 24, 7}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "type 0x" << std::hex << int(c.type));
        Palette p{};
        const Buffer r = palrecord(c.type, 1, 3, c.entry);
        // The result counts bytes filled in the palette, 4 a slot, whatever the size of the stored
        // entry. The first index 3 does not add to it.
        EXPECT_EQ(readpalette(p, r.data(), r.size()), 4);
        EXPECT_EQ(slots(p, 3, 4), c.expected);
        // Slots before the first index keep what they held.
        EXPECT_EQ(slots(p, 0, 3), Buffer(12, 0));
    }
}

TEST(PaletteRecords, CountFirstIndexAndBounds) {
    const Buffer sixteen(16 * 4, 0x11);
    struct Case {
        const char* what;
        Buffer record;
        std::size_t available; // 0: the whole record
        int result;
        int firstslot, endslot; // slots expected to be read
    };
    // A result is 4 times the slots filled: starting at 250, 6 of the 16 entries fit below 256,
    // which gives 24. With 16 + 4 * 2 + 3 bytes available, two entries are whole and the 3 bytes
    // left over are not used.
    const Case cases[] = {
        {"first 240 fills 240-255", palrecord(0x2A, 16, 240, sixteen), 0, 64, 240, 256},
        {"first 250 stops before slot 256", palrecord(0x2A, 16, 250, sixteen), 0, 24, 250, 256},
        {"entries not wholly inside stop", palrecord(0x2A, 16, 0, sixteen), 16 + 4 * 2 + 3, 8, 0, 2},
        {"negative count reads nothing", palrecord(0x2A, -1, 0, sixteen), 0, 0, 0, 0},
        {"negative first index reads nothing", palrecord(0x2A, 4, -2, sixteen), 0, 0, 0, 0},
        {"unknown type reads nothing", palrecord(0x41, 4, 0, sixteen), 0, 0, 0, 0},
        {"truncated header reads nothing", palrecord(0x2A, 4, 0, sixteen), 15, 0, 0, 0},
        {"0xFF ignores count and first", palrecord(0xFF, 3, 7, Buffer(1024, 0x11)), 0, 1024, 0, 256},
        {"0xFF bounded by its bytes", palrecord(0xFF, 3, 7, Buffer(1024, 0x11)), 16 + 40, 40, 0, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Palette p{};
        EXPECT_EQ(readpalette(p, c.record.data(), c.available ? c.available : c.record.size()), c.result);
        for (int i = 0; i < 256; ++i) {
            const bool read = i >= c.firstslot && i < c.endslot;
            // Entries are all 0x11 and the palette starts at zero, so a slot read by mistake and a
            // slot missed both show.
            EXPECT_EQ(p[std::size_t(i) * 4], read ? 0x11 : 0) << "slot " << i;
        }
    }
}

TEST(PaletteRecords, KeyColourRuleLooksAtTheLastSlotOfRgb8Only) {
    // Fills 256 black entries, puts `last` into slot 255 and gives back the alpha of slot 0 and of
    // slot 255.
    auto readrgb8 = [](std::uint8_t type, const Buffer& last) {
        Buffer entries(256 * 3, 0);
        std::copy(last.begin(), last.end(), entries.end() - 3);
        entries[0] = 0, entries[1] = 255, entries[2] = 0; // green elsewhere counts for nothing
        Palette p{};
        const Buffer r = palrecord(type, 256, 0, entries);
        readpalette(p, r.data(), r.size());
        return std::make_pair(p[3], p[255 * 4 + 3]);
    };
    // Pure green or pure magenta in slot 255 makes that slot transparent, while the same green in
    // slot 0 stays opaque.
    EXPECT_EQ(readrgb8(0x24, {0, 255, 0}), std::make_pair(std::uint8_t(255), std::uint8_t(0)));
    EXPECT_EQ(readrgb8(0x24, {255, 0, 255}), std::make_pair(std::uint8_t(255), std::uint8_t(0)));
    EXPECT_EQ(readrgb8(0x24, {0, 254, 0}), std::make_pair(std::uint8_t(255), std::uint8_t(255)));
    // A 6-bit 63 is read as 252, and the rule does not apply to this type.
    EXPECT_EQ(readrgb8(0x22, {0, 63, 0}), std::make_pair(std::uint8_t(255), std::uint8_t(255)));
}

TEST(PaletteRecords, WritingBackWhatWasReadIsLossless) {
    struct Case {
        std::uint8_t type;
        std::size_t entrybytes;
        std::uint16_t usedbits; // of each 16-bit entry word, or of each byte (3- and 4-byte types)
    };
    const Case cases[] = {{0x22, 3, 0x3F}, {0xC0, 3, 0x3F},   {0x23, 2, 0x7FFF}, {0x2D, 2, 0x7FFF},
                          {0x24, 3, 0xFF}, {0x29, 2, 0xFFDF}, {0x2A, 4, 0xFF},   {0x7C, 4, 0xFF}};
    // The fixed seed gives the same entries on each run, so a failure can be repeated.
    std::mt19937 random(7);
    for (const auto& c : cases) {
        // With 16 entries, 0 and 240 touch both ends of the 256 slots.
        for (int first : {0, 240}) {
            SCOPED_TRACE(testing::Message() << "type 0x" << std::hex << int(c.type) << " first " << std::dec << first);
            Buffer entries(16 * c.entrybytes);
            for (auto& b : entries) b = std::uint8_t(random());
            const Buffer original = palrecord(c.type, 16, first, entries);
            Palette p{};
            ASSERT_EQ(readpalette(p, original.data(), original.size()), 64);
            // writepalette takes type, count and first index from the record it writes into, so
            // the header has to be complete before the call; the zeroed entries prove that the
            // bytes came from the palette.
            Buffer written = palrecord(c.type, 16, first, Buffer(entries.size(), 0));
            writepalette(written.data(), written.size(), p);
            Buffer expected = original;
            for (std::size_t i = 16; i < expected.size(); ++i) {
                const bool word = c.entrybytes == 2;
                const std::size_t half = (i - 16) % 2;
                // Bits without a meaning are lost in reading and come back as 0. For words the
                // mask is split by byte: FFDF hex gives DF for the low byte and FF for the high
                // one.
                expected[i] &= std::uint8_t(word ? c.usedbits >> (half * 8) : c.usedbits);
            }
            EXPECT_EQ(written, expected);
        }
    }
}

TEST(PaletteRecords, WriteLeavesReadOnlyTypesAndStaysInsideTheRecord) {
    Palette p = greyramp();
    // The first three types can be read but are not written back; 0x41 is no palette layout at
    // all.
    for (std::uint8_t type : {0x2E, 0x6F, 0xFF, 0x41}) {
        Buffer r = palrecord(type, 4, 0, Buffer(16, 0xAB));
        const Buffer before = r;
        writepalette(r.data(), r.size(), p);
        EXPECT_EQ(r, before);
    }
    // The count claims 100 entries but there is room for three and two bytes over. Those two bytes
    // must keep their AB.
    Buffer r = palrecord(0x2A, 100, 0, Buffer(4 * 3 + 2, 0xAB));
    writepalette(r.data(), 16 + 4 * 3 + 2, p);
    EXPECT_EQ(Buffer(r.begin() + 16, r.end()), (Buffer{0, 0, 0, 255, 1, 1, 1, 255, 2, 2, 2, 255, 0xAB, 0xAB}));
}

TEST(PaletteChoice, PassesInOrder) {
    struct Case {
        const char* what;
        std::vector<PaletteCandidate> entries;
        const char* image;
        int expected; // -1 none
    };
    // Sizes sit on both sides of the 1400 limit, and the expected number is the position in the
    // entry list. In several rows the wanted entry comes later, so taking the first usable name
    // would fail. For image L001 the matching name is !001: the same characters after the first.
    const Case cases[] = {
        {"!pal before !001", {{"L001", 5000}, {"!001", 500}, {"!pal", 900}}, "L001", 2},
        {"!PAL too", {{"!PAL", 5000}}, "L001", 0},
        {"matching ! name before small !", {{"!xyz", 100}, {"!001", 5000}}, "L001", 1},
        {"small ! name", {{"!xyz", 1401}, {"!abc", 1400}}, "L001", 1},
        {"pal/PAL prefix before ????", {{"????", 10}, {"pal0", 5000}}, "L001", 1},
        {"PAL prefix", {{"PALX", 5000}}, "L001", 0},
        {"Pal is no prefix", {{"Pal0", 5000}}, "L001", -1},
        {"small ????", {{"????", 1400}}, "L001", 0},
        {"large ???? is none", {{"????", 1401}}, "L001", -1},
        {"images alone: none", {{"L001", 100}, {"L002", 100}}, "L001", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto chosen = choosepalette(c.entries, c.image);
        EXPECT_EQ(chosen ? int(*chosen) : -1, c.expected);
    }
}

TEST(PaletteChoice, PaletteDataOfAnImageRecordIsItsAttachedRecord) {
    Buffer data(40, 0);
    data[0] = 0x7B, data[1] = 16;
    // The type and offset 16 lead to the attached record, leaving 40 - 16 = 24 bytes.
    EXPECT_EQ(palettedata(data).size(), 24u);
    data[0] = 0x78;
    EXPECT_EQ(palettedata(data).size(), 24u);
    // A truecolour record needs no palette, so the same offset is not followed and all 40 bytes
    // come back.
    data[0] = 0x7D;
    EXPECT_EQ(palettedata(data).size(), 40u);
    data[0] = 0x7B, data[1] = 40; // offset at the end: the data as they stand
    EXPECT_EQ(palettedata(data).size(), 40u);
    // Three bytes cannot hold a header, so they come back as they are although the type byte is
    // that of an indexed image.
    EXPECT_EQ(palettedata(std::span<const std::uint8_t>(data.data(), 3)).size(), 3u);
}

} // namespace
