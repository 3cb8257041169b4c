// The BMP, PCX, PL and GIF readers on files built here: layouts, palettes, refusals and
// truncation.
#include "imagefixtures.h"
#include "testhost.h"
#include "images/decodedimage.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

using namespace nardex;
using namespace nardex::test;
using namespace std::string_literals;

namespace {

Bytes rgbof(const decodedimage& im, int x, int y) {
    const std::size_t at = 3 * (static_cast<std::size_t>(y) * im.width + x);
    return Bytes(im.rgb.begin() + static_cast<long>(at), im.rgb.begin() + static_cast<long>(at) + 3);
}

bool decode(decodedimage& im, const std::string& file) {
    return decodeimage(im, filedata(file), file.size());
}

TEST(BmpReader, HeadersAndDepths) {
    const Bytes rgb = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130, 140, 150, 160, 170, 180};
    const Bytes idx = {0, 1, 2, 3, 4, 5};
    Bytes pal;
    for (int i = 0; i < 256; ++i)
        pal.insert(pal.end(), {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i), 7});
    for (int infosize : {12, 40, 64}) {
        for (int bits : {8, 24}) {
            SCOPED_TRACE(std::to_string(infosize) + "/" + std::to_string(bits));
            BmpSpec spec{infosize, bits, 3, 2, 0, 0, false, bits == 8 ? idx : rgb, pal};
            decodedimage im;
            ASSERT_TRUE(decode(im, bmpfile(spec)));
            EXPECT_EQ(im.formattag, "BMP");
            EXPECT_EQ(im.width, 3);
            EXPECT_EQ(im.height, 2);
            if (bits == 24) {
                EXPECT_EQ(im.kind, ImageKind::truecolour);
                EXPECT_EQ(im.rgb, rgb);
            } else {
                EXPECT_EQ(im.kind, ImageKind::indexed);
                EXPECT_EQ(im.index, idx);
                EXPECT_EQ(rgbof(im, 2, 1), (Bytes{5, 250, 7}));
                EXPECT_EQ(im.palette[4 * 5 + 3], 255);
            }
        }
    }
}

TEST(BmpReader, ColoursUsedFillsOnlyThoseEntries) {
    Bytes pal(16 * 3, 9);
    BmpSpec spec{40, 8, 1, 1, 16, 0, false, {3}, pal};
    decodedimage im;
    ASSERT_TRUE(decode(im, bmpfile(spec)));
    EXPECT_EQ(im.palette[4 * 15], 9);
    EXPECT_EQ(im.palette[4 * 15 + 3], 255);
    for (int i = 16; i < 256; ++i) {
        EXPECT_EQ(im.palette[4 * i], 0);
        EXPECT_EQ(im.palette[4 * i + 3], 255);
    }
}

TEST(BmpReader, OnePixelOfFiftyEightBytes) {
    BmpSpec spec{40, 24, 1, 1, 0, 0, false, {1, 2, 3}, {}};
    const std::string file = bmpfile(spec);
    ASSERT_EQ(file.size(), 58u);
    decodedimage im;
    ASSERT_TRUE(decode(im, file));
    EXPECT_EQ(im.rgb, (Bytes{1, 2, 3}));
    // The last row's padding may be missing.
    decodedimage shorter;
    EXPECT_TRUE(decode(shorter, file.substr(0, 57)));
}

TEST(BmpReader, Refusals) {
    const Bytes rgb(3 * 4 * 4, 1);
    auto spec = [&](auto change) {
        BmpSpec s{40, 24, 4, 4, 0, 0, false, rgb, {}};
        change(s);
        return bmpfile(s);
    };
    const std::string good = spec([](BmpSpec&) {});
    struct Case {
        const char* name;
        std::string file;
    } cases[] = {
        {"run-length", spec([](BmpSpec& s) { s.compression = 1; })},
        {"4-bit", spec([](BmpSpec& s) { s.bits = 4; })},
        {"32-bit", spec([](BmpSpec& s) {
             s.bits = 32;
             s.pixels.resize(64);
         })},
        {"top-down", spec([](BmpSpec& s) { s.topdown = true; })},
        {"header 56",
         [&] {
             std::string f = good;
             f[14] = 56;
             return f;
         }()},
        {"data before palette end",
         [&] {
             std::string f = good;
             f[10] = 20;
             return f;
         }()},
        {"truncated pixels", good.substr(0, good.size() - 13)},
        {"truncated header", good.substr(0, 30)},
        {"width 0", spec([](BmpSpec& s) { s.width = 0; })},
    };
    for (const auto& c : cases) {
        decodedimage im;
        EXPECT_FALSE(decode(im, c.file)) << c.name;
        EXPECT_TRUE(im.rgb.empty() && im.index.empty()) << c.name;
    }
}

// The forms of bitmaps that paint programs write, read as the kit tool asks (every form): each
// gives the picture as drawn, colours of fewer than 8 bits in the top of their byte and alpha or
// spare bits left out. The console tool's own reading still refuses all but its 8- and 24-bit
// bottom-up ones, and where it accepts a file it reads the same pixels.
TEST(BmpReader, EveryFormGivesThePicture) {
    constexpr int width = 5, height = 3; // rows of 1-, 4- and 16-bit pixels end inside a byte
    Bytes rgb;
    for (int i = 0; i < width * height; ++i)
        rgb.insert(rgb.end(), {static_cast<std::uint8_t>(17 * i + 3), static_cast<std::uint8_t>(250 - 13 * i),
                               static_cast<std::uint8_t>(i % 2 ? 255 : 8 * i)});
    Bytes pal;
    for (int i = 0; i < 256; ++i)
        pal.insert(pal.end(), {static_cast<std::uint8_t>(i * 7), static_cast<std::uint8_t>(255 - i),
                               static_cast<std::uint8_t>(i ^ 0x5A)});
    const Bytes idx1 = {1, 0, 1, 1, 0, 0, 0, 1, 0, 1, 1, 1, 1, 0, 0};
    const Bytes idx4 = {15, 0, 7, 8, 1, 14, 2, 13, 3, 12, 4, 11, 5, 10, 6};
    const Bytes idx8 = {255, 0, 128, 7, 200, 14, 2, 99, 3, 12, 4, 11, 5, 10, 6};
    const auto truecolour = [&](int bits) { return BmpSpec{40, bits, width, height, 0, 0, false, rgb, {}}; };
    const auto indexed = [&](int bits, const Bytes& idx) {
        return BmpSpec{40, bits, width, height, 0, 0, false, idx, pal};
    };
    const auto topbits = [](int r, int g, int b) {
        return [=](Bytes c) {
            for (std::size_t i = 0; i < c.size(); i += 3) {
                c[i] = static_cast<std::uint8_t>(c[i] >> (8 - r) << (8 - r));
                c[i + 1] = static_cast<std::uint8_t>(c[i + 1] >> (8 - g) << (8 - g));
                c[i + 2] = static_cast<std::uint8_t>(c[i + 2] >> (8 - b) << (8 - b));
            }
            return c;
        };
    };
    const auto lookup = [&](const Bytes& idx) {
        Bytes c;
        for (auto i : idx) c.insert(c.end(), pal.begin() + 3 * i, pal.begin() + 3 * i + 3);
        return c;
    };
    struct Case {
        const char* name;
        BmpSpec spec;
        Bytes expected;
        bool packtoolreads;
    };
    const auto with = [](BmpSpec s, auto change) {
        change(s);
        return s;
    };
    const Case cases[] = {
        {"24-bit", truecolour(24), rgb, true},
        {"24-bit, 12-byte header", with(truecolour(24), [](BmpSpec& s) { s.infosize = 12; }), rgb, true},
        {"24-bit, 124-byte header", with(truecolour(24), [](BmpSpec& s) { s.infosize = 124; }), rgb, false},
        {"24-bit top-down", with(truecolour(24), [](BmpSpec& s) { s.topdown = true; }), rgb, false},
        {"32-bit, alpha byte set", with(truecolour(32), [](BmpSpec& s) { s.spare = 0x80000000; }), rgb, false},
        {"32-bit top-down", with(truecolour(32), [](BmpSpec& s) { s.topdown = true; }), rgb, false},
        {"32-bit masks red first",
         with(truecolour(32),
              [](BmpSpec& s) {
                  s.masks = {0xFF, 0xFF00, 0xFF0000};
              }),
         rgb, false},
        {"32-bit masks, 108-byte header",
         with(truecolour(32),
              [](BmpSpec& s) {
                  s.infosize = 108, s.masks = {0xFF00, 0xFF0000, 0xFF000000}, s.spare = 0x7F;
              }),
         rgb, false},
        {"32-bit masks, 124-byte header, top-down",
         with(truecolour(32),
              [](BmpSpec& s) {
                  s.infosize = 124, s.masks = {0xFF0000, 0xFF00, 0xFF}, s.topdown = true;
              }),
         rgb, false},
        {"16-bit 5:5:5, top bit set", with(truecolour(16), [](BmpSpec& s) { s.spare = 0x8000; }), topbits(5, 5, 5)(rgb),
         false},
        {"16-bit 5:6:5 masks",
         with(truecolour(16),
              [](BmpSpec& s) {
                  s.masks = {0xF800, 0x7E0, 0x1F};
              }),
         topbits(5, 6, 5)(rgb), false},
        {"16-bit 4:4:4 masks, 56-byte header",
         with(truecolour(16),
              [](BmpSpec& s) {
                  s.infosize = 56, s.masks = {0xF00, 0xF0, 0xF};
              }),
         topbits(4, 4, 4)(rgb), false},
        {"8-bit", indexed(8, idx8), lookup(idx8), true},
        {"8-bit top-down", with(indexed(8, idx8), [](BmpSpec& s) { s.topdown = true; }), lookup(idx8), false},
        {"4-bit", indexed(4, idx4), lookup(idx4), false},
        {"4-bit, 12-byte header", with(indexed(4, idx4), [](BmpSpec& s) { s.infosize = 12; }), lookup(idx4), false},
        {"4-bit top-down, 16 colours used",
         with(indexed(4, idx4), [](BmpSpec& s) { s.topdown = true, s.colours = 16; }), lookup(idx4), false},
        {"1-bit", indexed(1, idx1), lookup(idx1), false},
        {"1-bit top-down", with(indexed(1, idx1), [](BmpSpec& s) { s.topdown = true; }), lookup(idx1), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = bmpfile(c.spec);
        decodedimage im;
        ASSERT_TRUE(decodebmpfile(im, filedata(file), file.size())) << im.refusal;
        EXPECT_EQ(im.width, width);
        EXPECT_EQ(im.height, height);
        EXPECT_EQ(im.rgb, c.expected);
        EXPECT_EQ(im.kind, c.spec.bits <= 8 ? ImageKind::indexed : ImageKind::truecolour);
        EXPECT_TRUE(im.alpha.empty());
        decodedimage own;
        EXPECT_EQ(decode(own, file), c.packtoolreads);
        if (c.packtoolreads) {
            EXPECT_EQ(own.rgb, c.expected);
        }
    }
}

// What the kit tool's reading still refuses, each with its reason, leaving no planes.
TEST(BmpReader, EveryFormRefusals) {
    const BmpSpec good{40, 24, 4, 4, 0, 0, false, Bytes(3 * 16, 9), {}};
    const auto spec = [&](auto change) {
        BmpSpec s = good;
        change(s);
        return bmpfile(s);
    };
    const std::string whole = bmpfile(good);
    const std::string paletted = spec([](BmpSpec& s) { s.bits = 4, s.pixels.assign(16, 1); });
    struct Case {
        const char* name;
        std::string file;
        const char* why;
    } cases[] = {
        {"RLE8", spec([](BmpSpec& s) { s.bits = 8, s.compression = 1, s.pixels.assign(16, 1); }),
         "run-length compressed bitmaps are not read"},
        {"RLE4", spec([](BmpSpec& s) { s.bits = 4, s.compression = 2, s.pixels.assign(16, 1); }),
         "run-length compressed bitmaps are not read"},
        {"JPEG inside", spec([](BmpSpec& s) { s.compression = 4; }), "compressed bitmaps are not read"},
        {"masks of 10 bits", spec([](BmpSpec& s) {
             s.bits = 32, s.masks = {0x3FF00000, 0xFFC00, 0x3FF};
         }),
         "bit field masks of more than 8 bits a colour are not read"},
        {"mask in two runs", spec([](BmpSpec& s) {
             s.bits = 32, s.masks = {0xF0F00000, 0xFF00, 0xFF};
         }),
         "bit field masks of more than 8 bits a colour are not read"},
        {"masks on 24 bits", spec([](BmpSpec& s) {
             s.masks = {0xFF0000, 0xFF00, 0xFF};
         }),
         "bit field masks are read only for 16- and 32-bit bitmaps"},
        {"2-bit", spec([](BmpSpec& s) { s.bits = 2, s.pixels.assign(16, 1); }),
         "bitmaps of this colour depth are not read"},
        {"header of 20 bytes",
         [&] {
             std::string f = whole;
             f[14] = 20;
             return f;
         }(),
         "unknown bitmap header"},
        {"truncated pixels", whole.substr(0, whole.size() - 13), "the bitmap is cut short"},
        {"truncated palette", paletted.substr(0, 14 + 40 + 30), "the bitmap is cut short"},
        {"height 0", spec([](BmpSpec& s) { s.height = 0; }), "the bitmap has no pixels"},
        {"a PNG", "\x89PNG\r\n\x1a\n" + whole.substr(8), "not a BMP file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        decodedimage im;
        EXPECT_FALSE(decodebmpfile(im, filedata(c.file), c.file.size()));
        EXPECT_EQ(im.refusal, c.why);
        EXPECT_TRUE(im.rgb.empty() && im.index.empty());
    }
}

// A PCX file: 128-byte header, the given pixel stream, then the palette (entry i = i, 0, 255 - i).
std::string pcxfile(int width, int height, int bytesperline, const std::string& stream, bool encoded = true,
                    int planes = 1, int depth = 8, bool marker = true) {
    std::string s = pcxheader(width, height, bytesperline, encoded, planes, depth) + stream;
    s += marker ? '\x0c' : '\x00';
    for (int i = 0; i < 256; ++i) {
        s += static_cast<char>(i);
        s += '\0';
        s += static_cast<char>(255 - i);
    }
    return s;
}

TEST(PcxReader, RunsEscapesAndRowEnds) {
    struct Case {
        const char* name;
        std::string stream;
        Bytes indices;
    } cases[] = {
        {"run of five",
         "\xC5\x07\x00"
         "\x01\x02\x03\x04\x05\x00"s,
         {7, 7, 7, 7, 7, 1, 2, 3, 4, 5}},
        {"run past the row end is dropped",
         "\xC7\x07"
         "\x01\x02\x03\x04\x05\x00"s,
         {7, 7, 7, 7, 7, 1, 2, 3, 4, 5}},
        {"escaped byte",
         "\xC1\xC5\x00\x00\x00\x00\x00"
         "\xC6\x09"s,
         {0xC5, 0, 0, 0, 0, 9, 9, 9, 9, 9}},
    };
    for (const auto& c : cases) {
        decodedimage im;
        ASSERT_TRUE(decode(im, pcxfile(5, 2, 6, c.stream))) << c.name;
        EXPECT_EQ(im.formattag, "PCX");
        EXPECT_EQ(im.index, c.indices) << c.name;
        EXPECT_EQ(rgbof(im, 0, 1), (Bytes{im.index[5], 0, static_cast<std::uint8_t>(255 - im.index[5])})) << c.name;
    }
    decodedimage raw;
    ASSERT_TRUE(decode(raw, pcxfile(3, 1, 4, std::string("\xC1\xC2\xC3\x00", 4), false)));
    EXPECT_EQ(raw.index, (Bytes{0xC1, 0xC2, 0xC3}));
}

TEST(PcxReader, Refusals) {
    const std::string stream = "\xC5\x07\x00\xC5\x07\x00"s;
    struct Case {
        const char* name;
        std::string file;
    } cases[] = {
        {"no palette marker", pcxfile(5, 2, 6, stream, true, 1, 8, false)},
        {"three planes", pcxfile(5, 2, 6, stream, true, 3)},
        {"four bits", pcxfile(5, 2, 6, stream, true, 1, 4)},
        {"bytes per line below width", pcxfile(5, 2, 4, stream)},
        {"stream runs into the palette", pcxfile(5, 2, 6, stream.substr(0, 4))},
        {"shorter than header and palette", pcxfile(5, 2, 6, stream).substr(0, 800)},
    };
    CapturingConsole console;
    ScopedHost host(nullptr, &console);
    for (const auto& c : cases) {
        decodedimage im;
        EXPECT_FALSE(decode(im, c.file)) << c.name;
    }
    EXPECT_EQ(console.text(), "** unsupported PCX format! **\n");
}

std::string pelfile(int width, int height, int count, const std::string& pixels) {
    std::string s = pelheader(width, height, count);
    for (int i = 0; i < (count ? count : 256); ++i) {
        s += static_cast<char>(i);     // blue
        s += static_cast<char>(2 * i); // green
        s += static_cast<char>(100);   // red
        s += '\0';
    }
    return s + pixels;
}

TEST(PelReader, BottomUpRowsAndPalette) {
    decodedimage im;
    ASSERT_TRUE(decode(im, pelfile(2, 2, 4, "\x01\x02\x03\x00"s)));
    EXPECT_EQ(im.formattag, "PEL");
    EXPECT_EQ(im.index, (Bytes{3, 0, 1, 2}));
    EXPECT_EQ(rgbof(im, 1, 1), (Bytes{100, 4, 2}));
    decodedimage cut;
    EXPECT_FALSE(decode(cut, pelfile(2, 2, 4, "\x01\x02\x03")));
}

// GIF: an LZW encoder that matches the decoder's code widths, clearing when the table is full
// or letting it stay full.
std::string lzwsubblocks(const Bytes& pixels, int mincode, bool clearwhenfull) {
    const int clear = 1 << mincode;
    std::string packed;
    std::uint32_t acc = 0;
    int bits = 0, width = mincode + 1, next = clear + 2;
    auto emit = [&](int code) {
        acc |= static_cast<std::uint32_t>(code) << bits;
        bits += width;
        while (bits >= 8) {
            packed += static_cast<char>(acc & 0xFF);
            acc >>= 8;
            bits -= 8;
        }
    };
    std::map<std::pair<int, int>, int> table;
    emit(clear);
    int prefix = pixels[0];
    for (std::size_t i = 1; i < pixels.size(); ++i) {
        const int k = pixels[i];
        auto it = table.find({prefix, k});
        if (it != table.end()) {
            prefix = it->second;
            continue;
        }
        emit(prefix);
        if (next < 4096) {
            table[{prefix, k}] = next++;
            if (next - 1 == (1 << width) && width < 12) ++width;
        }
        if (next == 4096 && clearwhenfull) {
            emit(clear);
            table.clear();
            next = clear + 2;
            width = mincode + 1;
        }
        prefix = k;
    }
    emit(prefix);
    emit(clear + 1);
    if (bits > 0) packed += static_cast<char>(acc & 0xFF);
    std::string blocks;
    for (std::size_t i = 0; i < packed.size(); i += 255) {
        const std::string part = packed.substr(i, 255);
        blocks += static_cast<char>(part.size());
        blocks += part;
    }
    return blocks + '\0';
}

struct GifSpec {
    int width = 1;
    int height = 1;
    Bytes pixels; // in storage order
    int mincode = 8;
    bool interlaced = false;
    int transparent = -1;
    bool clearwhenfull = true;
    int tablebits = 7; // 2 << 7 = 256 entries, entry i = (i, 255 - i, i / 2)
};

std::string giffile(const GifSpec& g) {
    std::string s = "GIF89a";
    putle(s, g.width, 2);
    putle(s, g.height, 2);
    s += static_cast<char>(0x80 | g.tablebits);
    s += '\0';
    s += '\0';
    for (int i = 0; i < (2 << g.tablebits); ++i) {
        s += static_cast<char>(i);
        s += static_cast<char>(255 - i);
        s += static_cast<char>(i / 2);
    }
    if (g.transparent >= 0) {
        s += "\x21\xF9\x04\x01\x00\x00"s;
        s += static_cast<char>(g.transparent);
        s += '\0';
    }
    s += "\x21\xFE\x03"
         "abc"; // a comment extension is skipped
    s += '\0';
    s += '\x2C'; // the image descriptor
    putle(s, 0, 4);
    putle(s, g.width, 2);
    putle(s, g.height, 2);
    s += static_cast<char>(g.interlaced ? 0x40 : 0);
    s += static_cast<char>(g.mincode);
    s += lzwsubblocks(g.pixels, g.mincode, g.clearwhenfull);
    return s + ';';
}

// Where the image descriptor starts: right after the comment extension.
std::size_t descriptorat(const std::string& file) {
    return file.find("abc") + 4;
}

Bytes randompixels(std::size_t count, int colours, unsigned seed) {
    std::mt19937 rng(seed);
    Bytes p(count);
    for (auto& v : p) v = static_cast<std::uint8_t>(rng() % colours);
    return p;
}

TEST(GifReader, DecodesWhatTheEncoderWrote) {
    Bytes runs(40 * 30);
    for (std::size_t i = 0; i < runs.size(); ++i) runs[i] = static_cast<std::uint8_t>((i / 97) % 4);
    struct Case {
        const char* name;
        GifSpec spec;
    } cases[] = {
        {"growth to 12 bits and clear", {64, 64, randompixels(64 * 64, 256, 1), 8, false, -1, true}},
        {"table stays full", {64, 64, randompixels(64 * 64, 256, 2), 8, false, -1, false}},
        {"long runs (KwKwK)", {40, 30, runs, 2, false, -1, true, 1}},
        {"minimum code size 2 with random pixels", {33, 17, randompixels(33 * 17, 4, 3), 2, false, -1, true, 1}},
    };
    for (const auto& c : cases) {
        decodedimage im;
        ASSERT_TRUE(decode(im, giffile(c.spec))) << c.name;
        EXPECT_EQ(im.formattag, "GIF");
        EXPECT_EQ(im.index, c.spec.pixels) << c.name;
        EXPECT_EQ(rgbof(im, 1, 0), (Bytes{im.index[1], static_cast<std::uint8_t>(255 - im.index[1]),
                                          static_cast<std::uint8_t>(im.index[1] / 2)}));
    }
}

TEST(GifReader, InterlacedRowsGoToTheirPlaces) {
    // Stored rows 0, 4, 2, 1, 3 of a 2 × 5 picture whose row r holds the value r.
    GifSpec spec{2, 5, {0, 0, 4, 4, 2, 2, 1, 1, 3, 3}, 3, true, -1, true, 2};
    decodedimage im;
    ASSERT_TRUE(decode(im, giffile(spec)));
    EXPECT_EQ(im.index, (Bytes{0, 0, 1, 1, 2, 2, 3, 3, 4, 4}));
    // Taller than one pass of 8.
    Bytes stored, expected(2 * 20);
    for (int start : {0, 4, 2, 1})
        for (int r = start; r < 20; r += start == 0 || start == 4 ? 8 : start == 2 ? 4 : 2)
            stored.insert(stored.end(), {static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(r)});
    for (int r = 0; r < 20; ++r) expected[2 * r] = expected[2 * r + 1] = static_cast<std::uint8_t>(r);
    GifSpec tall{2, 20, stored, 5, true, -1, true, 4};
    decodedimage im2;
    ASSERT_TRUE(decode(im2, giffile(tall)));
    EXPECT_EQ(im2.index, expected);
}

TEST(GifReader, GraphicControlTransparency) {
    GifSpec spec{3, 1, {7, 1, 7}, 8, false, 7};
    decodedimage im;
    ASSERT_TRUE(decode(im, giffile(spec)));
    EXPECT_EQ(im.palette[4 * 7 + 3], 0);
    EXPECT_EQ(im.palette[4 * 1 + 3], 255);
    EXPECT_EQ(rgbof(im, 0, 0), (Bytes{7, 248, 3}));
}

TEST(GifReader, EarlyEndOfDataGivesIndexZero) {
    GifSpec spec{4, 2, {5, 5, 5, 5, 5, 5, 5, 5}, 8};
    std::string file = giffile(spec);
    // The end code right after the first pixel: the rest is index 0.
    std::string early = file.substr(0, descriptorat(file));
    early += std::string("\x2C\0\0\0\0\x04\0\x02\0\0\x08", 11);
    std::string codes;
    std::uint32_t acc = 0x100 | 5u << 9 | 0x101u << 18;
    for (int i = 0; i < 4; ++i) codes += static_cast<char>((acc >> (8 * i)) & 0xFF);
    early += static_cast<char>(codes.size()) + codes + '\0' + ';';
    decodedimage im;
    ASSERT_TRUE(decode(im, early));
    EXPECT_EQ(im.index, (Bytes{5, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(rgbof(im, 3, 1), (Bytes{0, 255, 0}));
}

TEST(GifReader, Refusals) {
    GifSpec spec{64, 64, randompixels(64 * 64, 256, 4), 8};
    const std::string good = giffile(spec);
    std::string badcode = good;
    badcode[descriptorat(good) + 10] = 12;
    struct Case {
        const char* name;
        std::string file;
    } cases[] = {
        {"GIF88a", "GIF88a" + good.substr(6)},
        {"trailer only", good.substr(0, 13 + 768) + ";"},
        {"data run out", good.substr(0, good.size() / 2)},
        {"header cut", good.substr(0, 10)},
        {"code size 12", badcode},
    };
    for (const auto& c : cases) {
        decodedimage im;
        EXPECT_FALSE(decode(im, c.file)) << c.name;
        EXPECT_TRUE(im.index.empty() && im.rgb.empty()) << c.name;
    }
}

} // namespace
