// Refpack decoding of hand-assembled streams: each command form at its field limits, the
// literal runs and endings, the front end's ids, and corrupt streams that must be refused.
#include "codecs/compression.h"
#include "codecs/decoders.h"
#include "codectest.h"

#include <gtest/gtest.h>

using namespace nardex;
using namespace nardex::test;

namespace {

// Literal commands for a prefix whose length is a multiple of 4.
Buffer literalruns(const Buffer& data) {
    Buffer out;
    for (std::size_t pos = 0; pos < data.size();) {
        std::size_t count = std::min<std::size_t>(112, data.size() - pos);
        out.push_back(std::uint8_t(0xE0 | (count / 4 - 1)));
        out.insert(out.end(), data.begin() + long(pos), data.begin() + long(pos + count));
        pos += count;
    }
    return out;
}

Buffer head(const Buffer& data, std::size_t n) {
    return Buffer(data.begin(), data.begin() + long(n));
}

struct DecodeCase {
    const char* name;
    Buffer stream;   // after the header
    Buffer expected; // the header's size is its length
};

TEST(RefpackDecode, CommandFormsAtTheirLimits) {
    const Buffer p1k = pattern(1024), p16k = pattern(16384), p128k = pattern(131072);
    const DecodeCase cases[] = {
        {"FC alone: empty", bytes({0xFC}), {}},
        {"FD: one literal", bytes({0xFD, 'a'}), bytes("a")},
        {"FE: two literals", bytes({0xFE, 'a', 'b'}), bytes("ab")},
        {"FF: three literals", bytes({0xFF, 'a', 'b', 'c'}), bytes("abc")},
        {"E0: 4 literals", bytes({0xE0, 1, 2, 3, 4, 0xFC}), bytes({1, 2, 3, 4})},
        {"FB: 112 literals", bytes({0xFB}) + pattern(112) + bytes({0xFC}), pattern(112)},
        // b0 = 0x01: one literal rides in the command, then 3 bytes from distance 1; then 0x00 0x00
        // copies 3 bytes from distance 1, the last byte again and again.
        {"2-byte, distance 1 overlaps", bytes({0x01, 0x00, 'y', 0x00, 0x00, 0xFC}), bytes("yyyyyyy")},
        // 0x7C 0xFF: length ((0x7C >> 2) & 7) + 3 = 10, distance (0x60 << 3) + 0xFF + 1 = 1024.
        {"2-byte at length 10, distance 1024", literalruns(p1k) + bytes({0x7C, 0xFF, 0xFC}), p1k + head(p1k, 10)},
        // 0x80 0x80 0x01: length 4; b1 >> 6 = two literals; distance (0 << 8) + 1 + 1 = 2.
        {"3-byte shortest, literals in b1", bytes({0xE0, 'a', 'b', 'c', 'd', 0x80, 0x80, 0x01, 'e', 'f', 0xFC}),
         bytes("abcdefefef")},
        // 0xBF 0x3F 0xFF: length 63 + 4 = 67, distance (0x3F << 8) + 0xFF + 1 = 16384.
        {"3-byte at length 67, distance 16384", literalruns(p16k) + bytes({0xBF, 0x3F, 0xFF, 0xFC}),
         p16k + head(p16k, 67)},
        // 0xC0 0 0 0: length 5 from distance 1.
        {"4-byte shortest", bytes({0x01, 0x00, 'z', 0xC0, 0x00, 0x00, 0x00, 0xFC}), bytes("zzzzzzzzz")},
        // 0xDC 0xFF 0xFF 0xFF: length (0x0C << 6) + 0xFF + 5 = 1028, distance 0x10000 + 0xFFFF + 1.
        {"4-byte at length 1028, distance 131072", literalruns(p128k) + bytes({0xDC, 0xFF, 0xFF, 0xFF, 0xFC}),
         p128k + head(p128k, 1028)},
        // 0xDF: the same with three literals behind the command bytes.
        {"4-byte with three literals", literalruns(p128k) + bytes({0xDF, 0xFF, 0xFF, 0xFF, 1, 2, 3, 0xFC}),
         p128k + bytes({1, 2, 3}) + Buffer(p128k.begin() + 3, p128k.begin() + 1031)},
    };
    for (const auto& c : cases) {
        Buffer data = fbheader(0x10, std::uint32_t(c.expected.size())) + c.stream;
        auto out = decompressdata(data.data(), data.size());
        ASSERT_TRUE(out) << c.name;
        EXPECT_EQ(*out, c.expected) << c.name;
    }
}

TEST(RefpackDecode, ShortStreamFillsTheDeclaredSizeWithZeros) {
    Buffer data = fbheader(0x10, 4) + bytes({0xFE, 'a', 'b'});
    auto out = decompressdata(data.data(), data.size());
    ASSERT_TRUE(out);
    EXPECT_EQ(*out, bytes({'a', 'b', 0, 0}));

    // Through the block copies far from the ends: two literal runs, a copy of 205 bytes from
    // 200 back, the end, and bytes after it that keep the copy away from the input's end.
    Buffer literals;
    for (int i = 0; i < 224; ++i) literals.push_back(std::uint8_t(i * 7 + 1));
    const int distance = 200 - 1, count = 205 - 5;
    Buffer stream = literalruns(literals) +
                    bytes({0xC0 | ((count >> 8) << 2), distance >> 8, distance & 0xFF, count & 0xFF, 0xFC}) +
                    Buffer(200, 0xAA);
    data = fbheader(0x10, 1000) + stream;
    out = decompressdata(data.data(), data.size());
    ASSERT_TRUE(out);
    Buffer expected = literals;
    for (int i = 0; i < 205; ++i) expected.push_back(expected[expected.size() - 200]);
    expected.resize(1000, 0);
    EXPECT_EQ(*out, expected);
}

TEST(FrontEnd, OnlyThreeIdsCountAsCompressed) {
    const Buffer refpack = bytes({0xFE, 'o', 'k'});
    struct IdCase {
        int id;
        bool accepted;
    };
    for (IdCase c : {IdCase{0x10, true},
                     {0x11, false},
                     {0x31, false},
                     {0x35, false},
                     {0x47, false},
                     {0xC0, false},
                     {0x00, false}}) {
        Buffer data = fbheader(c.id, 2) + refpack;
        std::uint32_t size = 777;
        EXPECT_EQ(compressedsize(data.data(), data.size(), size), c.accepted) << std::hex << c.id;
        EXPECT_EQ(size, c.accepted ? 2u : 777u) << std::hex << c.id;
        EXPECT_EQ(decompressdata(data.data(), data.size()).has_value(), c.accepted) << std::hex << c.id;
    }
    Buffer notfb = bytes({0x10, 0xFA, 0, 0, 2, 0xFE, 'o', 'k'});
    std::uint32_t size = 5;
    EXPECT_FALSE(compressedsize(notfb.data(), notfb.size(), size));
    EXPECT_FALSE(decompressdata(notfb.data(), notfb.size()));
    EXPECT_EQ(fbtypename(0x10), "10FB");
    EXPECT_EQ(fbtypename(0x0A), "0AFB");
}

TEST(RefpackDecode, CompressedSizeFieldIsPassedOver) {
    // 11 FB: compressed size 00 00 09, then the uncompressed size.
    Buffer data = bytes({0x11, 0xFB, 0, 0, 9, 0, 0, 2, 0xFE, 'o', 'k'});
    auto out = refpackdecode(data.data(), data.size());
    ASSERT_TRUE(out);
    EXPECT_EQ(text(*out), "ok");
}

} // namespace
