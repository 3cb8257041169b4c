// The image extraction commands end to end: palettes across the entries of one run, nested and
// compressed containers, hostile entry names, refused formats and corrupt records.
#include "codecs/compression.h"
#include "containers/loadimage.h"
#include "images/imagewriter.h"
#include "testhost.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace nardex;
using namespace nardex::test;

namespace {

// Lowest byte first, as the image directory stores its numbers: 0x01020304 becomes 04 03 02 01.
// The pack's header uses be32, which gives 01 02 03 04.
Buffer le32(std::uint32_t v) {
    return {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)};
}
Buffer be32(std::uint32_t v) {
    return {std::uint8_t(v >> 24), std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v)};
}

// Must not be given the same buffer twice, since insert doesn't allow a range from the container
// it is changing.
void append(Buffer& out, const Buffer& more) {
    out.insert(out.end(), more.begin(), more.end());
}

// Serves as a record of an image directory and as a file in a pack. For fsh the name must be
// exactly four characters, because it is written unpadded into an 8-byte directory entry.
struct Member {
    std::string name;
    Buffer data;
};

// The 16 bytes in front are the magic, the total size, the count and the four-character directory
// id. Each entry adds 8 bytes, a name and an offset from the start of the file. With two records
// of 42 and 18 bytes the data begins at 32, the second record lies at 74 and the total is 92.
Buffer fsh(const std::string& dirid, const std::vector<Member>& records) {
    const std::uint32_t dirsize = 16 + 8 * std::uint32_t(records.size());
    std::uint32_t total = dirsize;
    for (const auto& r : records) total += std::uint32_t(r.data.size());
    Buffer out = {'S', 'H', 'P', 'I'};
    append(out, le32(total));
    append(out, le32(std::uint32_t(records.size())));
    out.insert(out.end(), dirid.begin(), dirid.end());
    std::uint32_t offset = dirsize;
    for (const auto& r : records) {
        out.insert(out.end(), r.name.begin(), r.name.end());
        append(out, le32(offset));
        offset += std::uint32_t(r.data.size());
    }
    for (const auto& r : records) append(out, r.data);
    return out;
}

// Each entry takes an offset, a size and the name with its closing zero, so the header's length
// depends on the names and must be summed before the first offset is known. One member called
// kit.fsh gives 16 + 8 + 7 + 1 = 32, which is also where its data starts.
Buffer big(const std::vector<Member>& members) {
    std::uint32_t header = 16;
    for (const auto& m : members) header += 8 + std::uint32_t(m.name.size()) + 1;
    Buffer out = {'B', 'I', 'G', 'F'};
    std::uint32_t total = header;
    for (const auto& m : members) total += std::uint32_t(m.data.size());
    append(out, be32(total));
    append(out, be32(std::uint32_t(members.size())));
    append(out, be32(header));
    std::uint32_t offset = header;
    for (const auto& m : members) {
        append(out, be32(offset));
        append(out, be32(std::uint32_t(m.data.size())));
        out.insert(out.end(), m.name.begin(), m.name.end());
        out.push_back(0);
        offset += std::uint32_t(m.data.size());
    }
    for (const auto& m : members) append(out, m.data);
    return out;
}

// Builds the 16 bytes in front of a record: the type, a 24-bit distance to an attached record,
// 16-bit width and height, all lowest byte first, then zeros. The distance counts from the start
// of this record, and 0 means that nothing is attached.
Buffer header(std::uint8_t type, int width, int height, int attached = 0) {
    return {type,
            std::uint8_t(attached),
            std::uint8_t(attached >> 8),
            std::uint8_t(attached >> 16),
            std::uint8_t(width),
            std::uint8_t(width >> 8),
            std::uint8_t(height),
            std::uint8_t(height >> 8),
            0,
            0,
            0,
            0,
            0,
            0,
            0,
            0};
}

// A 2×1 8-bit record; with `palette`, a BGRA palette record of two entries is attached.
Buffer indexed(const Buffer& pixels, bool palette) {
    // The palette follows right after the pixels, so two pixels put it at 16 + 2 = 18. Its own
    // header gives the number of entries as the width.
    Buffer r = header(0x7B, 2, 1, palette ? 16 + int(pixels.size()) : 0);
    append(r, pixels);
    if (palette) {
        append(r, header(0x2A, 2, 1));
        append(r, {10, 20, 30, 255, 40, 50, 60, 255});
    }
    return r;
}

// The first byte of a pixel, its blue, is its index counted row by row, so a test can tell which
// pixel ended up where. It wraps after 255.
Buffer truecolour(int width, int height) {
    Buffer r = header(0x7D, width, height);
    for (int i = 0; i < width * height; ++i) append(r, {std::uint8_t(i), 100, 200, 255});
    return r;
}

std::string str(const Buffer& b) {
    return std::string(b.begin(), b.end());
}
Buffer bytes(const std::string& s) {
    return Buffer(s.begin(), s.end());
}

// Palette entry i of an 8-bit BMP as red, green, blue.
Buffer bmpcolour(const Buffer& bmp, int i) {
    // The palette follows the 14-byte file header and the 40-byte info header, four bytes an entry
    // with blue first; entry 1 starts at 58. at() throws on a file that is too short, which fails
    // the test.
    const std::size_t at = 54 + std::size_t(i) * 4;
    return {bmp.at(at + 2), bmp.at(at + 1), bmp.at(at)};
}

class ImageExtraction : public testing::Test {
protected:
    // Clears the text of the previous run, so the checks see the messages of the latest command
    // alone.
    int run(const std::vector<std::string>& args) {
        output.clear();
        return runnardex(args, output);
    }
    ScratchDir dir;
    // Declared after dir because it needs its path, and therefore destroyed before it.
    ScopedCwd cwd{dir.path()};
    std::string output;
};

TEST_F(ImageExtraction, SecondRecordTakesTheFirstRecordsPaletteWithinARun) {
    writebytes("kit.fsh", str(fsh("GIMX", {{"0000", indexed({0, 1}, true)}, {"0001", indexed({1, 2}, false)}})));
    ASSERT_EQ(run({"-ebmp", "kit.fsh"}), 0) << output;
    const Buffer first = bytes(readbytes("0000.bmp")), second = bytes(readbytes("0001.bmp"));
    EXPECT_EQ(bmpcolour(first, 1), (Buffer{60, 50, 40}));
    EXPECT_EQ(bmpcolour(second, 1), (Buffer{60, 50, 40})) << "the run's first palette";
    // The first palette has two entries, 0 and 1. Index 2 lies beyond them and keeps the default
    // grey, in which entry i is (i, i, i).
    EXPECT_EQ(bmpcolour(second, 2), (Buffer{2, 2, 2})) << "over the grey ramp";
    // The 42 is the size of the whole record: 16 + 2 for the image and 16 + 8 for its palette.
    EXPECT_NE(output.find("\n      42 0000 2*1 (GIMX)\n"), std::string::npos) << output;

    // A fresh run that meets only the second record: the grey ramp.
    std::filesystem::remove("0001.bmp");
    ASSERT_EQ(run({"-ebmp", "kit.fsh", "0001"}), 0) << output;
    EXPECT_EQ(bmpcolour(bytes(readbytes("0001.bmp")), 1), (Buffer{1, 1, 1}));
    EXPECT_FALSE(std::filesystem::exists("0001.bmp.bmp"));
}

TEST_F(ImageExtraction, PaletteEntryOfTheDirectory) {
    Buffer pal = header(0x24, 3, 1);
    append(pal, {1, 2, 3, 4, 5, 6, 0, 255, 0}); // RGB8 with the key colour last
    writebytes("kit.fsh", str(fsh("GIMX", {{"!pal", pal}, {"L001", indexed({2, 1}, false)}})));
    // Plain -e writes PNG. The name is matched without regard to case, while the file takes the
    // directory's spelling, L001. The palette record is used though the command doesn't ask for
    // it.
    ASSERT_EQ(run({"-e", "kit.fsh", "l001"}), 0) << output;
    EXPECT_TRUE(std::filesystem::exists("L001.png"));
    EXPECT_FALSE(std::filesystem::exists("!pal.png"));
    // The key colour is transparent: the PNG carries a tRNS chunk.
    EXPECT_NE(readbytes("L001.png").find("tRNS"), std::string::npos);
}

TEST_F(ImageExtraction, ThroughACompressedPackInsideAPack) {
    const Buffer kit = fsh("GIMX", {{"0000", truecolour(3, 2)}, {"!pal", indexed({0, 0}, true)}});
    const Buffer inner = big({{"kit.fsh", kit}});
    // The inner pack is compressed as a whole, so the path below can be followed only if it is
    // unpacked before its directory is read.
    const Buffer packed = compressdata(inner.data(), inner.size());
    writebytes("outer.big", str(big({{"readme.txt", bytes("hello")}, {"inner.big", packed}})));
    for (const char* command : {"-epng", "-egif", "-epcx", "-ebmp"}) {
        ASSERT_EQ(run({command, "outer.big\\inner.big\\kit.fsh", "0000"}), 0) << output;
    }
    const std::string png = readbytes("0000.png");
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(png.substr(12, 4), "IHDR");
    // Width 3 and height 2, highest byte first, right behind the chunk name at 12. The length 8 is
    // given because the text holds zero bytes and would otherwise end at the first one.
    EXPECT_EQ(png.substr(16, 8), std::string("\0\0\0\3\0\0\0\2", 8));
    EXPECT_EQ(readbytes("0000.gif").substr(0, 6), "GIF89a");
    EXPECT_EQ(readbytes("0000.pcx").substr(0, 1), "\x0a");
    const Buffer bmp = bytes(readbytes("0000.bmp"));
    // Three pixels of 3 bytes make 9, padded to 12 for each of the two rows; there is no palette
    // in between. Rows are stored bottom first, so the file's first pixel is index 3, the start of
    // the second row.
    ASSERT_EQ(bmp.size(), 54u + 2u * 12u);
    EXPECT_EQ(Buffer(bmp.begin() + 54, bmp.begin() + 57), (Buffer{3, 100, 200})) << "bottom-left pixel, blue first";
}

TEST_F(ImageExtraction, HostileNamesWriteNothingOutside) {
    // Working one level down keeps the target of "../a" inside the scratch folder, where the walk
    // below would find it.
    std::filesystem::create_directory("work");
    ScopedCwd inner(dir.path() / "work");
    writebytes("evil.fsh", str(fsh("GIMX", {{"../a", truecolour(1, 1)}, {"/abc", truecolour(1, 1)}})));
    EXPECT_EQ(run({"-epng", "evil.fsh", "../a"}), 1);
    EXPECT_NE(output.find("image '../a' write failed"), std::string::npos) << output;
    EXPECT_EQ(run({"-ebmp", "evil.fsh", "/abc"}), 1);
    EXPECT_NE(output.find("image '/abc' write failed"), std::string::npos) << output;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir.path()))
        EXPECT_TRUE(e.path().filename() == "work" || e.path().filename() == "evil.fsh") << e.path();
    EXPECT_FALSE(std::filesystem::exists("/abc.bmp"));
}

TEST_F(ImageExtraction, RefusedFormatAndCorruptRecords) {
    // The high bit of the type marks the pixels as compressed. The 64 bytes are the right size for
    // 4 * 4 pixels of four bytes, so the cut stream is what makes this record corrupt.
    Buffer cut = header(0x7D | 0x80, 4, 4);
    const Buffer pixels(64, 9);
    const Buffer packed = compressdata(pixels.data(), pixels.size());
    cut.insert(cut.end(), packed.begin(), packed.begin() + std::ptrdiff_t(packed.size() / 2)); // stream cut short
    // Needs 64 * 64 * 4 = 16384 bytes of pixels and has four. Uncompressed data that ends early is
    // still accepted, unlike the cut stream.
    Buffer shortrecord = header(0x7D, 64, 64);
    append(shortrecord, {1, 2, 3, 4});
    writebytes("k.fsh", str(fsh("GIMX", {{"bad0", cut}, {"shrt", shortrecord}, {"dxt1", header(0x60, 4, 4)}})));

    EXPECT_EQ(run({"-ejpg", "k.fsh", "shrt"}), 1);
    EXPECT_NE(output.find("shrt 64*64 (GIMX)\n"), std::string::npos) << "entry line before the refusal";
    EXPECT_NE(output.find("No JPEG write support"), std::string::npos) << output;

    EXPECT_EQ(run({"-epng", "k.fsh", "shrt"}), 0) << output; // what is missing reads as zero
    EXPECT_TRUE(std::filesystem::exists("shrt.png"));

    for (const std::string name : {"bad0", "dxt1"}) {
        EXPECT_EQ(run({"-epng", "k.fsh", name}), 1);
        EXPECT_NE(output.find("'" + name + "' is corrupt or not an image or has unknown format"), std::string::npos)
            << output;
        EXPECT_FALSE(std::filesystem::exists(name + ".png"));
    }
}

TEST_F(ImageExtraction, FullDiskIsAWriteFailure) {
    writebytes("kit.fsh", str(fsh("GIMX", {{"0000", truecolour(64, 64)}})));
    FailingFileSystem disk(100);
    EXPECT_EQ(runnardex({"-epng", "kit.fsh"}, output, &disk), 1);
    EXPECT_NE(output.find("image '0000' write failed"), std::string::npos) << output;
    // The failed write must not leave a partial picture under the final name.
    EXPECT_FALSE(std::filesystem::exists("0000.png"));
}

TEST(ImageFileEntries, DecodedWithoutAlphaByTheImageFileReaders) {
    imagebuf written;
    written.width = 3, written.height = 2;
    written.rgb = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
    // Every other pixel is fully transparent. The colours must come back unchanged even there,
    // while the alpha itself is dropped by the reader.
    written.alpha = {0, 255, 0, 255, 0, 255};
    imagebuf read;
    ASSERT_TRUE(loadimagefile(*encodepng(written), read));
    EXPECT_EQ(read.width, 3);
    EXPECT_EQ(read.height, 2);
    EXPECT_EQ(read.rgb, written.rgb);
    EXPECT_TRUE(read.alpha.empty());
    EXPECT_FALSE(loadimagefile(bytes("not a picture"), read));
}

} // namespace
