// Huffman and btree decoding of hand-built streams; the comments spell out every bit string.
#include "codecs/compression.h"
#include "codecs/decoders.h"
#include "codectest.h"

#include <gtest/gtest.h>

using namespace nardex;
using namespace nardex::test;

namespace {

// Numbers: "1 bb" is 0..3; k zeros, a one and k + 2 bits b give b + 2^(k+2) - 4.
// Clue 'z' (0x7A); one code of length 1 ("1 01"), two of length 2 ("1 10"): the space is full.
// Symbols in code order: 'a' = 97th free after -1 ("0000 1 100101": 37 + 64 - 4), 'b' the next
// free one ("1 00"), 'z' the 24th free after 'b' ("00 1 1011": 11 + 16 - 4 = 23).
// Codes: a = 0, b = 10, z = 11.
const std::string shortcode = "01111010  101 110  00001100101 100 0011011";
// a a b, clue + 3 (repeat b three times), clue + 0 + bit 0 + literal 'z', clue + 0 + bit 1 (end).
const std::string shortdata = "0 0 10  11 111  11 100 0 01111010  11 100 1";

// Clue 0x0B; one code each of lengths 1 to 9 ("1 01" nine times) and two of length 10 ("1 10").
// Symbols 1 ("1 01": skip 0), then 2 to 11, each the next free value ("1 00").
// Codes: 1 = 0, 2 = 10, ..., 9 = 111111110, 10 = 1111111110, 11 (the clue) = 1111111111.
const std::string longcode = "00001011  101 101 101 101 101 101 101 101 101 110  101 100 100 100 100 100 100 100 "
                             "100 100 100";
// 9, 10, 1, 8, then the clue + 0 + bit 1.
const std::string longdata = "111111110 1111111110 0 11111110  1111111111 100 1";

std::optional<Buffer> decode(int id, std::uint32_t size, const Buffer& stream) {
    Buffer data = fbheader(id, size) + stream;
    return id == 0x30 || id == 0x10 || id == 0x46 ? decompressdata(data.data(), data.size())
           : (id & 0xF0) == 0x30                  ? huffdecode(data.data(), data.size())
                                                  : btreedecode(data.data(), data.size());
}

TEST(HuffmanDecode, HandBuiltStreams) {
    auto out = decode(0x30, 7, bits(shortcode + shortdata));
    ASSERT_TRUE(out);
    EXPECT_EQ(text(*out), "aabbbbz");

    out = decode(0x30, 4, bits(longcode + longdata));
    ASSERT_TRUE(out);
    EXPECT_EQ(*out, bytes({9, 10, 1, 8}));
}

TEST(HuffmanDecode, RunningSumVariants) {
    // "aabbbbz" summed once (0x32), twice (0x34); 0x33 also carries a compressed-size field.
    const Buffer once = bytes({97, 194, 36, 134, 232, 74, 196});
    const Buffer twice = bytes({97, 35, 71, 205, 181, 255, 195});
    const Buffer stream = bits(shortcode + shortdata);
    auto out = decode(0x32, 7, stream);
    ASSERT_TRUE(out);
    EXPECT_EQ(*out, once);
    out = decode(0x34, 7, stream);
    ASSERT_TRUE(out);
    EXPECT_EQ(*out, twice);
    Buffer sized = bytes({0x33, 0xFB, 0, 0, int(stream.size()), 0, 0, 7}) + stream;
    out = huffdecode(sized.data(), sized.size());
    ASSERT_TRUE(out);
    EXPECT_EQ(*out, once);
}

TEST(BtreeDecode, HandBuiltStreams) {
    // Clue 0xFF, two pairs: 0x80 = 'a' 'b', 0x81 = 0x80 'c'. Data: 'x', 0x81, 0x80, the clue with
    // 0x81 (a literal), the clue with 0 (end).
    Buffer stream = bytes({0xFF, 2, 0x80, 'a', 'b', 0x81, 0x80, 'c', 'x', 0x81, 0x80, 0xFF, 0x81, 0xFF, 0x00});
    auto out = decode(0x46, 7, stream);
    ASSERT_TRUE(out);
    EXPECT_EQ(*out, bytes("xabcab") + bytes({0x81}));

    // 200 codes nested on the left: code c = (c - 1) 0xF0, code 1 = 0xF1 0xF0.
    Buffer deep = bytes({0xFF, 200, 1, 0xF1, 0xF0});
    for (int c = 2; c <= 200; ++c) deep = deep + bytes({c, c - 1, 0xF0});
    deep = deep + bytes({200, 0xFF, 0});
    out = decode(0x46, 201, deep);
    ASSERT_TRUE(out);
    EXPECT_EQ(*out, bytes({0xF1}) + Buffer(200, 0xF0));

    // A cycle in the table that the data never use does no harm.
    Buffer unused = bytes({0xFF, 2, 0x80, 0x81, 'a', 0x81, 0x80, 'b', 'x', 0xFF, 0});
    out = decode(0x46, 1, unused);
    ASSERT_TRUE(out);
    EXPECT_EQ(text(*out), "x");
}

// Streams that would read past their input, write past their size, or never end.
TEST(CorruptStreams, AreNotDecodable) {
    Buffer exponential = bytes({0xFF, 200, 1, 0xF0, 0xF0});
    for (int c = 2; c <= 200; ++c) exponential = exponential + bytes({c, c - 1, c - 1});
    exponential = exponential + bytes({200, 0xFF, 0});

    struct Case {
        const char* name;
        int id;
        std::uint32_t size;
        Buffer stream;
    };
    const Case cases[] = {
        {"refpack: header only", 0x10, 5, {}},
        {"refpack: literals cut short", 0x10, 4, bytes({0xE0, 'a', 'b'})},
        {"refpack: copy command cut short", 0x10, 8, bytes({0xE0, 'a', 'b', 'c', 'd', 0x00})},
        {"refpack: no end command", 0x10, 4, bytes({0xE0, 'a', 'b', 'c', 'd'})},
        {"refpack: end literals cut short", 0x10, 3, bytes({0xFF, 'a', 'b'})},
        {"refpack: distance before the start", 0x10, 4, bytes({0x01, 0x01, 'x', 0xFC})},
        {"refpack: copy with no output yet", 0x10, 3, bytes({0x00, 0x00, 0xFC})},
        {"refpack: literals past the size", 0x10, 3, bytes({0xE0, 'a', 'b', 'c', 'd', 0xFC})},
        {"refpack: copy past the size", 0x10, 3, bytes({0x01, 0x00, 'x', 0xFC})},
        {"refpack: end literals past the size", 0x10, 0, bytes({0xFD, 'a'})},
        {"huffman: repeat before any output", 0x30, 7, bits(shortcode + "11 111" + shortdata)},
        {"huffman: code space overflows", 0x30, 7, bits("01111010 111 100 100")},
        {"huffman: code space never fills", 0x30, 7,
         bits("01111010 101 100 100 100 100 100 100 100 100 100 100 100 100 100 100 100")},
        {"huffman: stream cut before its end", 0x30, 7, bits(shortcode + "0 0 10 11 111")},
        {"huffman: output past the size", 0x30, 6, bits(shortcode + shortdata)},
        {"huffman: empty stream", 0x30, 1, {}},
        {"btree: cycle", 0x46, 8, bytes({0xFF, 2, 0x80, 0x81, 'a', 0x81, 0x80, 'b', 0x80, 0xFF, 0})},
        {"btree: code that is its own half", 0x46, 8, bytes({0xFF, 1, 0x80, 0x80, 0x80, 0x80, 0xFF, 0})},
        {"btree: expansion far past the size", 0x46, 1000, exponential},
        {"btree: clue turned into a pair never ends", 0x46, 4, bytes({0x80, 1, 0x80, 'a', 'b', 0x80, 0x80})},
        {"btree: pair table cut short", 0x46, 2, bytes({0xFF, 2, 0x80, 'a', 'b', 0x81})},
        {"btree: pair past the size", 0x46, 2, bytes({0xFF, 1, 0x80, 'a', 'b', 'x', 0x80, 0xFF, 0})},
        {"btree: clue literal past the size", 0x46, 0, bytes({0xFF, 0, 0xFF, 'a', 0xFF, 0})},
        {"btree: clue at the very end", 0x46, 1, bytes({0xFF, 0, 'a', 0xFF})},
    };
    for (const auto& c : cases) EXPECT_FALSE(decode(c.id, c.size, c.stream)) << c.name;
}

} // namespace
