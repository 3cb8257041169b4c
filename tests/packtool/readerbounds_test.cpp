// Each image reader allocates no more than its data can fill: a tiny file that claims a picture
// near the largest any reader takes is refused before the picture is allocated, and the densest
// data each format allows are still read. (PNG: PngReader.ShortFilesNeverTakeMemoryTheirClaimsAsk.)
#include "imagefixtures.h"
#include "jpegfixture.h"
#include "images/decodedimage.h"
#include "memoryprobe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

using namespace nardex;
using namespace nardex::test;
using namespace std::string_literals;

namespace {

// Pictures of one colour, index 1 (or the given grey), whose data give `rows` of the rows (GIF:
// `codes` LZW codes) as densely as the format allows; fewer than the height leaves the rest out.

// After the clear code, each code names the string one pixel longer than the last (the longest
// strings LZW makes), at the decoder's growing code width.
std::string onecolourgif(int width, int height, int codes) {
    std::string packed;
    std::uint32_t acc = 0;
    int bits = 0, codewidth = 3, next = 6, limit = 8;
    auto emit = [&](int code) {
        acc |= static_cast<std::uint32_t>(code) << bits;
        bits += codewidth;
        for (; bits >= 8; bits -= 8, acc >>= 8) packed += static_cast<char>(acc & 0xFF);
    };
    emit(4); // clear
    emit(1);
    for (int k = 1; k < codes; ++k) {
        emit(next);
        if (++next >= limit && codewidth < 12) {
            ++codewidth;
            limit *= 2;
        }
    }
    emit(5); // end
    if (bits > 0) packed += static_cast<char>(acc & 0xFF);
    std::string s = "GIF89a";
    putle(s, width, 2);
    putle(s, height, 2);
    s += "\x80\0\0"
         "\0\0\0\xff\xff\xff"s; // a global table of two entries
    s += '\x2C';
    putle(s, 0, 4);
    putle(s, width, 2);
    putle(s, height, 2);
    s += "\0\x02"s; // no local table; minimum code size 2
    for (std::size_t i = 0; i < packed.size(); i += 255) {
        const std::string part = packed.substr(i, 255);
        s += static_cast<char>(part.size()) + part;
    }
    return s + '\0' + ';';
}

// Runs of 63, the longest a run-length pair gives.
std::string onecolourpcx(int width, int height, int bytesperline, int rows) {
    std::string s = pcxheader(width, height, bytesperline);
    for (int y = 0; y < rows; ++y)
        for (int left = bytesperline; left > 0; left -= 63) s += static_cast<char>(0xC0 | std::min(left, 63)) + "\x01"s;
    return s + '\x0c' + std::string(768, '\x07');
}

// ByteRun1 runs of 128, the longest a pair of bytes gives; every plane set, so the index is
// 2^planes - 1. `linepalettes` puts a PCHG chunk before the BODY.
std::string onecolourilbm(int width, int height, int planes, int rows, bool linepalettes) {
    std::string body;
    const int rowbytes = (width + 7) / 8;
    for (int row = 0; row < rows * planes; ++row)
        for (int left = rowbytes; left > 0; left -= 128)
            body += left == 1 ? "\x00\xff"s : static_cast<char>(1 - std::min(left, 128)) + "\xff"s;
    std::string chunks = ilbmbmhd(width, height, planes, 1);
    if (linepalettes) chunks += ilbmchunk("PCHG", std::string(20, '\0'));
    return ilbmform(chunks + ilbmchunk("BODY", body));
}

// A flat grey picture in the densest JPEG libjpeg writes.
std::string greyjpeg(int width, int height, bool progressive) {
    return jpegfile(width, height, 1, Bytes(std::size_t(width) * height, 128), {true, progressive});
}

// The file with another picture size in its baseline frame header.
std::string claimingsize(std::string jpeg, int width, int height) {
    const std::size_t frame = jpeg.find("\xff\xc0"s);
    std::string size;
    putbe(size, height, 2);
    putbe(size, width, 2);
    return frame == std::string::npos ? "" : jpeg.replace(frame + 5, 4, size);
}

// 32767 × 1024 pixels, within the largest picture any reader takes.
constexpr int hugewidth = 32767;
constexpr int hugeheight = 1024;

TEST(ReaderBounds, TinyFilesClaimingHugePicturesAreRefusedBeforeAllocating) {
    std::string bmp = bmpfile(BmpSpec{40, 24, 1, 1, 0, 0, false, {1, 2, 3}, {}});
    bmp.replace(18, 8, "\xff\x7f\0\0\0\x04\0\0"s);
    const std::string pel = pelheader(hugewidth, hugeheight, 1) + "\x07\x07\x07\0\x01\x01"s; // one palette entry
    const struct Case {
        const char* name;
        std::string file;
    } cases[] = {
        {"GIF whose codes end at once", onecolourgif(hugewidth, hugeheight, 1)},
        {"PCX with one row of runs", onecolourpcx(hugewidth, hugeheight, hugewidth, 1)},
        {"ILBM with one row of runs", onecolourilbm(hugewidth, hugeheight, 8, 1, false)},
        {"ILBM line palettes for 32767 lines", onecolourilbm(8, 32767, 1, 1, true)},
        {"JPEG of one block", claimingsize(greyjpeg(8, 8, false), hugewidth, hugeheight)},
        {"BMP of one pixel", bmp},
        {"PL of two pixels", pel},
    };
    for (const Case& c : cases) {
        ASSERT_LT(c.file.size(), 4096u) << c.name;
        const ChildDecode run = decodeinchild(c.file);
        ASSERT_TRUE(run.ran) << c.name;
        EXPECT_TRUE(run.refused) << c.name;
        EXPECT_LT(run.grownmib, 16) << c.name;
    }
}

TEST(ReaderBounds, TheDensestDataOfEachFormatAreStillRead) {
    const struct Case {
        const char* name;
        std::string file;
        int width;
        int height;
        int index;
    } cases[] = {
        {"GIF", onecolourgif(256, 256, 362), 256, 256, 1}, // 362 codes give 65703 pixels
        {"PCX", onecolourpcx(252, 100, 252, 100), 252, 100, 1},
        {"ILBM", onecolourilbm(1024, 256, 1, 256, false), 1024, 256, 1},
        {"JPEG", greyjpeg(1024, 1024, false), 1024, 1024, 128},
        {"progressive JPEG", greyjpeg(1024, 1024, true), 1024, 1024, 128},
    };
    for (const Case& c : cases) {
        decodedimage im;
        ASSERT_TRUE(decodeimage(im, filedata(c.file), c.file.size())) << c.name << ", " << c.file.size() << " bytes";
        EXPECT_EQ(im.width, c.width) << c.name;
        EXPECT_EQ(im.height, c.height) << c.name;
        EXPECT_TRUE(std::all_of(im.index.begin(), im.index.end(), [&](int v) { return std::abs(v - c.index) <= 1; }))
            << c.name;
    }
}

} // namespace
