// Writing refpack: stored-form goldens, real-compression goldens derived by hand, round trips
// across every window and length limit, and the size the 24-bit field cannot describe.
#include "codecs/compression.h"
#include "codectest.h"
#include "testhost.h"

#include <gtest/gtest.h>

#include <random>

using namespace nardex;
using namespace nardex::test;

namespace {

TEST(StoredForm, Goldens) {
    const Buffer p = pattern(68);
    struct Case {
        std::size_t size;
        Buffer expected;
    };
    const Case cases[] = {
        {0, bytes({0x10, 0xFB, 0, 0, 0, 0xFC})},
        {3, bytes({0x10, 0xFB, 0, 0, 3, 0xFF}) + Buffer(p.begin(), p.begin() + 3)},
        {64, bytes({0x10, 0xFB, 0, 0, 0x40, 0xEF}) + Buffer(p.begin(), p.begin() + 64) + bytes({0xFC})},
        {68, bytes({0x10, 0xFB, 0, 0, 0x44, 0xEF}) + Buffer(p.begin(), p.begin() + 64) + bytes({0xE0}) +
                 Buffer(p.begin() + 64, p.end()) + bytes({0xFC})},
        // Not a multiple of 4: the last two bytes travel in the end command.
        {66, bytes({0x10, 0xFB, 0, 0, 0x42, 0xEF}) + Buffer(p.begin(), p.begin() + 64) + bytes({0xFE}) +
                 Buffer(p.begin() + 64, p.begin() + 66)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(compressstored(p.data(), c.size), c.expected) << c.size;
        CapturingConsole console;
        ScopedHost host(nullptr, &console);
        EXPECT_EQ(compressdata(p.data(), c.size), c.expected) << c.size;
        EXPECT_EQ(console.text(), "");
    }
}

const std::string endlines = std::string(79, ' ') + "\r";

TEST(RealCompression, GoldensDerivedByHand) {
    struct Case {
        std::string input;
        Buffer expected;
        std::string printed;
    };
    const Case cases[] = {
        // Every position of a run joins the run's own slot, which each search passes over.
        {std::string(12, 'a'), bytes({0x10, 0xFB, 0, 0, 12, 0xE2}) + bytes(std::string(12, 'a')) + bytes({0xFC}),
         "compressing 1/12 (8%) (OUT 5 500%)\r" + endlines + "old size 12, new size 19\n"},
        // At 3 the key "ab" finds 0; 8 bytes match (the last byte never joins a match): three
        // literals in the 2-byte command ((8 - 3) << 2) + 3 = 0x17, distance 3 - 1; then FD 'c'.
        {"abcabcabcabc", bytes({0x10, 0xFB, 0, 0, 12, 0x17, 0x02, 'a', 'b', 'c', 0xFD, 'c'}),
         "compressing 1/12 (8%) (OUT 5 500%)\r" + endlines + "old size 12, new size 12\n"},
        // Fewer than 5 bytes: all final literals, no progress line.
        {"abcd", bytes({0x10, 0xFB, 0, 0, 4, 0xE0, 'a', 'b', 'c', 'd', 0xFC}), endlines + "old size 4, new size 11\n"},
        {"", bytes({0x10, 0xFB, 0, 0, 0, 0xFC}), endlines + "old size 0, new size 6\n"},
        {"xyz", bytes({0x10, 0xFB, 0, 0, 3, 0xFF, 'x', 'y', 'z'}), endlines + "old size 3, new size 9\n"},
    };
    for (const auto& c : cases) {
        CapturingConsole console;
        ScopedHost host(nullptr, &console);
        hostdata().realcompression = true;
        Buffer in = bytes(c.input);
        EXPECT_EQ(compressdata(in.data(), in.size()), c.expected) << c.input;
        EXPECT_EQ(console.text(), c.printed) << c.input;
    }
}

// Blocks repeated at distances and lengths on both sides of every limit of the copy forms and
// of the acceptance rules, between random filler that matches nothing.
Buffer limitcorpus() {
    std::mt19937 rng(7);
    auto noise = [&](std::size_t n) {
        Buffer b(n);
        for (auto& x : b) x = std::uint8_t(rng());
        return b;
    };
    Buffer out = noise(200);
    for (std::size_t distance : {1u, 2u, 1024u, 1025u, 16384u, 16385u, 131072u, 131073u}) {
        for (std::size_t length : {3u, 4u, 5u, 10u, 11u, 67u, 68u, 1028u, 1029u, 3000u}) {
            Buffer block = noise(length);
            out = out + block;
            if (distance > length) out = out + noise(distance - length);
            for (std::size_t i = 0; i < length; ++i) out.push_back(out[out.size() - distance]);
            if (distance > 16385) break; // keep the corpus small: far copies get one length each
        }
    }
    out = out + Buffer(70000, 'r') + noise(10) + Buffer(140000, 's') + bytes("abcabcabc");
    return out;
}

TEST(RealCompression, RoundTripsAcrossEveryLimit) {
    CapturingConsole console;
    ScopedHost host(nullptr, &console);
    const Buffer corpus = limitcorpus();
    Buffer packed = compressreal(corpus.data(), corpus.size());
    auto back = decompressdata(packed.data(), packed.size());
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, corpus);
    EXPECT_LT(packed.size(), corpus.size() * 9 / 10);
    for (std::size_t n : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 13u}) {
        Buffer small(corpus.begin(), corpus.begin() + long(n));
        Buffer again = compressreal(small.data(), small.size());
        EXPECT_EQ(*decompressdata(again.data(), again.size()), small) << n;
    }
}

TEST(Compression, SixteenMebibytesAreRefused) {
    CapturingConsole console;
    ScopedHost host(nullptr, &console);
    Buffer big(std::size_t(1) << 24);
    for (bool real : {false, true}) {
        hostdata().realcompression = real;
        EXPECT_THROW(compressdata(big.data(), big.size()), FatalError);
    }
    EXPECT_EQ(console.text(), "");
    Buffer largest = compressstored(big.data(), big.size() - 1);
    EXPECT_EQ(Buffer(largest.begin(), largest.begin() + 5), bytes({0x10, 0xFB, 0xFF, 0xFF, 0xFF}));
}

} // namespace
