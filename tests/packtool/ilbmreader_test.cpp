// The IFF ILBM reader (ByteRun1, extra half-bright, HAM, line palette changes, hostile chunks)
// and the format probes.
#include "imagefixtures.h"
#include "images/decodedimage.h"
#include "images/imageprobe.h"

#include <gtest/gtest.h>

using namespace nardex;
using namespace nardex::test;
using namespace std::string_literals;

namespace {

std::string cmap(int entries) {
    std::string s;
    for (int i = 0; i < entries; ++i) {
        s += static_cast<char>(8 * i);
        s += static_cast<char>(100 + i);
        s += static_cast<char>(254 - 2 * i);
    }
    return ilbmchunk("CMAP", s);
}

std::string camg(std::uint32_t mode) {
    std::string s;
    putbe(s, mode, 4);
    return ilbmchunk("CAMG", s);
}

// Uncompressed plane rows for pixel values (width up to 8), one row.
std::string planerows(const Bytes& values, int planes) {
    std::string s;
    for (int p = 0; p < planes; ++p) {
        unsigned byte = 0;
        for (std::size_t x = 0; x < values.size(); ++x)
            if (values[x] & (1 << p)) byte |= 0x80 >> x;
        s += static_cast<char>(byte);
    }
    return s;
}

bool decode(decodedimage& im, const std::string& file) {
    return decodeimage(im, filedata(file), file.size());
}

TEST(IlbmReader, PlainPlanesAndPalette) {
    const Bytes values = {0, 1, 5, 15, 9, 3};
    decodedimage im;
    ASSERT_TRUE(decode(im, ilbmform(ilbmbmhd(6, 1, 4, 0) + cmap(16) + ilbmchunk("BODY", planerows(values, 4)))));
    EXPECT_EQ(im.formattag, "IFF");
    EXPECT_EQ(im.kind, ImageKind::indexed);
    EXPECT_EQ(im.index, values);
    EXPECT_EQ(Bytes(im.palette.begin() + 60, im.palette.begin() + 64), (Bytes{120, 115, 224, 255}));
    for (int i = 16; i < 256; ++i) EXPECT_EQ(im.palette[4 * i + 3], 0);
}

TEST(IlbmReader, ByteRun1Runs) {
    // A 16-pixel, 1-plane row: 0xFE 0xAA gives three bytes, but the row holds two; the next row
    // is a literal pair; -128 reads one byte and stands for nothing.
    const std::string body = "\xFE\xAA"
                             "\x80\x00"
                             "\x01\x0F\xF0"s;
    decodedimage im;
    ASSERT_TRUE(decode(im, ilbmform(ilbmbmhd(16, 2, 1, 1) + cmap(2) + ilbmchunk("BODY", body))));
    Bytes expected(32, 0);
    for (int x = 0; x < 16; ++x) expected[x] = (x % 2) == 0 ? 1 : 0;
    for (int x = 4; x < 12; ++x) expected[16 + x] = 1;
    EXPECT_EQ(im.index, expected);
}

TEST(IlbmReader, ExtraHalfBright) {
    decodedimage im;
    ASSERT_TRUE(decode(im, ilbmform(ilbmbmhd(1, 1, 6, 0) + cmap(64) + ilbmchunk("BODY", planerows({33}, 6)))));
    for (int i = 0; i < 32; ++i)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(im.palette[4 * (32 + i) + c], im.palette[4 * i + c] / 2);
    EXPECT_EQ(im.index, Bytes{33});
    EXPECT_EQ(im.rgb, (Bytes{4, 50, 126}));
}

TEST(IlbmReader, HamIsTruecolour) {
    decodedimage ham6;
    // 0x25: red = 5 × 17; 0x1A: blue = 10 × 17; 0x02: palette entry 2.
    ASSERT_TRUE(decode(ham6, ilbmform(ilbmbmhd(3, 1, 6, 0) + cmap(16) + camg(0x800) +
                                      ilbmchunk("BODY", planerows({0x25, 0x1A, 0x02}, 6)))));
    EXPECT_EQ(ham6.kind, ImageKind::truecolour);
    EXPECT_EQ(ham6.rgb, (Bytes{85, 0, 0, 85, 0, 170, 16, 102, 250}));
    decodedimage ham8;
    // 0xC5: green = 5 × 4; 0x41: blue = 4.
    ASSERT_TRUE(decode(
        ham8, ilbmform(ilbmbmhd(2, 1, 8, 0) + cmap(64) + camg(0x800) + ilbmchunk("BODY", planerows({0xC5, 0x41}, 8)))));
    EXPECT_EQ(ham8.rgb, (Bytes{0, 20, 0, 0, 20, 4}));
}

std::string pchg(int flags, int start, int lines, const std::string& maskandchanges, int compression = 0) {
    std::string s;
    putbe(s, compression, 2);
    putbe(s, flags, 2);
    putbe(s, static_cast<std::uint16_t>(start), 2);
    putbe(s, lines, 2);
    s.append(12, '\0');
    return ilbmchunk("PCHG", s + maskandchanges);
}

TEST(IlbmReader, LinePaletteChanges) {
    // Three lines of one pixel of index 1. Line 1 changes register 1 (small form); lines below
    // keep the last change.
    const std::string body = planerows({1}, 1) + planerows({1}, 1) + planerows({1}, 1);
    const std::string small = "\x40\x00\x00\x00"
                              "\x01\x00"
                              "\x1A\xBC"s;
    decodedimage im;
    ASSERT_TRUE(decode(im, ilbmform(ilbmbmhd(1, 3, 1, 0) + cmap(2) + pchg(1, 0, 2, small) + ilbmchunk("BODY", body))));
    EXPECT_EQ(im.kind, ImageKind::truecolour);
    EXPECT_EQ(im.rgb, (Bytes{8, 101, 252, 160, 176, 192, 160, 176, 192}));
    // The big form: register 1 on line 2 (start 2, one line).
    const std::string big = "\x80\x00\x00\x00"
                            "\x00\x01"
                            "\x00\x01\x00\x0A\x0B\x0C"s;
    decodedimage im2;
    ASSERT_TRUE(decode(im2, ilbmform(ilbmbmhd(1, 3, 1, 0) + cmap(2) + pchg(2, 2, 1, big) + ilbmchunk("BODY", body))));
    EXPECT_EQ(im2.rgb, (Bytes{8, 101, 252, 8, 101, 252, 10, 11, 12}));
    // Packed: a tree of two leaves read from its last word (the root). Here '0' steps to word 0,
    // the flagged leaf 0x80; '1' takes the root's own leaf 0x00. Four unpacked bytes: the mask.
    const std::string tree = "\x01\x80\x00\x00"s;
    std::string header;
    putbe(header, 4, 4);                                  // tree size
    putbe(header, 4, 4);                                  // unpacked size
    const std::string packed(1, static_cast<char>(0x70)); // bits 0 1 1 1: 80 00 00 00
    decodedimage im3;
    // One line with its mask bit set but no change data after the unpacked mask: the chunk is
    // refused and the picture stays indexed with its plain palette.
    ASSERT_TRUE(decode(im3, ilbmform(ilbmbmhd(1, 3, 1, 0) + cmap(2) + pchg(1, 0, 1, header + tree + packed, 1) +
                                     ilbmchunk("BODY", body))));
    EXPECT_EQ(im3.kind, ImageKind::indexed);
    // With line 0 not marked (mask 00 ...) the unpacked data are complete.
    const std::string tree2 = "\x01\x00\x00\x80"s; // '0' gives 0x00, '1' gives 0x80
    const std::string packed2(1, '\0');            // bits 0 0 0 0: 00 00 00 00
    decodedimage im4;
    ASSERT_TRUE(decode(im4, ilbmform(ilbmbmhd(1, 3, 1, 0) + cmap(2) + pchg(1, 0, 1, header + tree2 + packed2, 1) +
                                     ilbmchunk("BODY", body))));
    EXPECT_EQ(im4.kind, ImageKind::truecolour);
    EXPECT_EQ(im4.rgb, (Bytes{8, 101, 252, 8, 101, 252, 8, 101, 252}));
}

TEST(IlbmReader, HostileChunks) {
    const std::string body = ilbmchunk("BODY", planerows({1, 0}, 2));
    std::string hugechunk = "JUNK";
    putbe(hugechunk, 0xFFFFFFF0u, 4);
    std::string hugepchg = "PCHG";
    putbe(hugepchg, 0x7FFFFFFFu, 4);
    struct Case {
        const char* name;
        std::string file;
    } cases[] = {
        {"no BODY", ilbmform(ilbmbmhd(2, 1, 2, 0) + cmap(4))},
        {"planes 9", ilbmform(ilbmbmhd(2, 1, 9, 0) + cmap(4) + body)},
        {"planes 0", ilbmform(ilbmbmhd(2, 1, 0, 0) + body)},
        {"no BMHD", ilbmform(cmap(4) + body)},
        {"BODY too short", ilbmform(ilbmbmhd(2, 4, 2, 0) + cmap(4) + body)},
        {"ByteRun1 cut", ilbmform(ilbmbmhd(16, 1, 1, 1) + ilbmchunk("BODY", "\x05\x01"s))},
        {"chunk past the end", ilbmform(ilbmbmhd(2, 1, 2, 0) + hugechunk + body)},
        {"PCHG past the end", ilbmform(ilbmbmhd(2, 1, 2, 0) + hugepchg)},
        {"header only", "FORM\0\0\0\0ILBM"s},
    };
    for (const auto& c : cases) {
        decodedimage im;
        EXPECT_FALSE(decode(im, c.file)) << c.name;
    }
    // A PCHG whose lines and registers lie outside the picture changes nothing and is no fault.
    const std::string wild = "\xC0\x00\x00\x00"
                             "\x00\x02"
                             "\x01\xFF\x00\x01\x02\x03"
                             "\x00\x10\x00\x01\x02\x03"s;
    decodedimage im;
    ASSERT_TRUE(decode(im, ilbmform(ilbmbmhd(2, 1, 2, 0) + cmap(4) + pchg(2, -1, 2, wild) + body)));
    EXPECT_EQ(im.rgb, (Bytes{8, 101, 252, 0, 100, 254}));
}

TEST(ImageProbe, FormatByName) {
    struct Case {
        const char* name;
        int format;
    } cases[] = {{"photo.JPEG", 3}, {"photo.jpe", -1}, {"x.LBM", 2}, {"abc", -1},  {"a.png", 5},
                 {"a.Pcx", 4},      {"a.bmp", 0},      {"a.gif", 1}, {"a.jpg", 3}, {"a.iff", 2},
                 {"jpeg", -1},      {"xjpeg", 3},      {"a.pl", -1}, {"abmp", -1}, {"kit.fsh", -1}};
    for (const auto& c : cases) EXPECT_EQ(static_cast<int>(imageformatbyname(c.name)), c.format) << c.name;
}

TEST(ImageProbe, SignaturesAndSizes) {
    int w = 0, h = 0;
    std::string pl = "PL";
    putle(pl, 1100, 4);
    pl.resize(1024, '\0');
    pl[18] = 7;
    pl[22] = 9;
    EXPECT_EQ(probeimage(filedata(pl), pl.size(), w, h, 1024), imageformat::pl);
    EXPECT_EQ(w, 7);
    EXPECT_EQ(h, 9);
    pl[2] = static_cast<char>(1300 & 0xFF);
    pl[3] = static_cast<char>(1300 >> 8);
    EXPECT_EQ(probeimage(filedata(pl), pl.size(), w, h, 1024), imageformat::unknown);
    // A progressive frame after an APP0 segment.
    const std::string jpeg = "\xFF\xD8\xFF\xE0\x00\x04\x00\x00\xFF\xC2\x00\x11\x08\x01\x20\x02\x40"s;
    EXPECT_EQ(probeimage(filedata(jpeg), jpeg.size(), w, h, jpeg.size()), imageformat::jpeg);
    EXPECT_EQ(w, 0x240);
    EXPECT_EQ(h, 0x120);
    const std::string ilbm = ilbmform(ilbmbmhd(320, 200, 5, 1));
    EXPECT_EQ(probeimage(filedata(ilbm), ilbm.size(), w, h, ilbm.size()), imageformat::iff);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 200);
    const std::string cut = "\x89PNG\r\n"s;
    EXPECT_EQ(probeimage(filedata(cut), cut.size(), w, h, cut.size()), imageformat::png);
    EXPECT_EQ(w, 65535);
    EXPECT_EQ(probeimage(filedata(cut), 3, w, h, 3), imageformat::unknown);
}

} // namespace
