// The PNG and JPEG readers on files written here with libpng and libjpeg.
#include "imagefixtures.h"
#include "jpegfixture.h"
#include "images/decodedimage.h"
#include "memoryprobe.h"
#include "testhost.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <random>

using namespace nardex;
using namespace nardex::test;

namespace {

// Checks what decodeimage makes of PNG and JPEG files that are built in memory. For most PNG cases
// a test fills a PngSpec, pngfile has libpng turn it into a string, and decode hands that string
// to the reader, whose result is then compared field by field. JPEG files come from jpegfile, and
// PNG chunks with false lengths are assembled by hand with pngchunk and pngheader. A refusal shows
// as a false return, except for a greyscale PNG, which throws FatalError. The rows of a PngSpec
// must agree with its size, colour type and depth, because pngfile does not check them.
struct PngSpec {
    int width = 2;
    int height = 2;
    int colourtype = PNG_COLOR_TYPE_RGB;
    int bitdepth = 8;
    bool interlaced = false;
    Bytes rows; // packed rows as libpng takes them
    std::vector<png_color> palette;
    Bytes trns;
    bool bkgd = false;
    png_color_16 background{};
};

// libpng calls this for each piece of output it has ready, so the file grows by appending. The
// pointer given to png_set_write_fn comes back through png_get_io_ptr, and the string behind it
// must live until writing ends.
void appendpng(png_structp png, png_bytep data, png_size_t size) {
    auto* out = static_cast<std::string*>(png_get_io_ptr(png));
    out->append(reinterpret_cast<const char*>(data), size);
}

// Written without setjmp: a libpng error here ends the test program, which is what a broken
// fixture should do.
std::string pngfile(const PngSpec& p) {
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, appendpng, nullptr);
    png_set_IHDR(png, info, p.width, p.height, p.bitdepth, p.colourtype,
                 p.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!p.palette.empty()) png_set_PLTE(png, info, p.palette.data(), static_cast<int>(p.palette.size()));
    // The null last argument leaves out the single transparent colour of greyscale and RGB files,
    // so trns only has a use as the alpha values of palette entries.
    if (!p.trns.empty()) png_set_tRNS(png, info, p.trns.data(), static_cast<int>(p.trns.size()), nullptr);
    if (p.bkgd) png_set_bKGD(png, info, &p.background);
    // Writes all that comes before the picture data, so the palette, transparency and background
    // must be set by now.
    png_write_info(png, info);
    // The stride comes from the byte count, not from the width. libpng works out its own row
    // length and reads that much from every pointer, so too few bytes in rows would make it read
    // past the end. The height must not be zero.
    const std::size_t rowbytes = p.rows.size() / p.height;
    std::vector<png_bytep> rows;
    for (int y = 0; y < p.height; ++y) rows.push_back(const_cast<png_bytep>(p.rows.data() + rowbytes * y));
    // Takes all rows at once because an interlaced file goes over the same rows in several passes,
    // which png_write_image runs itself.
    png_write_image(png, rows.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// The image belongs to the caller, so a test can set fields such as blend before decoding and can
// look at what is left after a refusal.
bool decode(decodedimage& im, const std::string& file) {
    return decodeimage(im, filedata(file), file.size());
}

TEST(PngReader, PaletteWithBackgroundAndTransparency) {
    PngSpec p;
    p.width = 4;
    p.height = 1;
    p.colourtype = PNG_COLOR_TYPE_PALETTE;
    p.bitdepth = 2;  // packed indices are unpacked
    // 0x1B is 00 01 10 11 in binary, four 2-bit indices with the leftmost pixel in the high bits.
    p.rows = {0x1B}; // 0, 1, 2, 3
    p.palette = {{10, 11, 12}, {20, 21, 22}, {30, 31, 32}, {40, 41, 42}};
    p.trns = {5, 6};
    p.bkgd = true;
    p.background.index = 3;
    decodedimage im;
    ASSERT_TRUE(decode(im, pngfile(p)));
    EXPECT_EQ(im.formattag, "PNG");
    EXPECT_EQ(im.kind, ImageKind::indexed);
    EXPECT_EQ(im.index, (Bytes{0, 1, 2, 3}));
    // Entries are four bytes: red, green, blue, alpha. The two trns values give 5 and 6, entry 2
    // has none and gets 255, and entry 3 gets 0 because it is the background index.
    EXPECT_EQ(Bytes(im.palette.begin(), im.palette.begin() + 16),
              (Bytes{10, 11, 12, 5, 20, 21, 22, 6, 30, 31, 32, 255, 40, 41, 42, 0}));
    // Entry 4 lies past the four colours of the file and still reads as opaque.
    EXPECT_EQ(im.palette[4 * 4 + 3], 255);
    // The background pixel keeps its own colour in rgb; only its palette alpha marks it.
    EXPECT_EQ(Bytes(im.rgb.begin() + 9, im.rgb.end()), (Bytes{40, 41, 42}));
}

TEST(PngReader, SixteenBitKeepsHighBytesAndKeyColour) {
    PngSpec p;
    p.width = 2;
    p.height = 1;
    p.bitdepth = 16;
    // PNG stores 16-bit samples high byte first, so the first pixel is 0x1234, 0x5678, 0x9ABC. The
    // second differs from the background in its low bytes only, which shows that the key colour is
    // compared after the cut to 8 bits.
    p.rows = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xAB, 0x01, 0xCD, 0x02, 0xEF, 0x03};
    p.bkgd = true;
    p.background.red = 0xAB00;
    p.background.green = 0xCD00;
    p.background.blue = 0xEF00;
    decodedimage im;
    im.blend = true; // the key colour blends fully into the background (black)
    ASSERT_TRUE(decode(im, pngfile(p)));
    EXPECT_EQ(im.kind, ImageKind::truecolour);
    // Blending with alpha 255 divides by 256, so even an opaque pixel loses a little: 0x12 is 18,
    // and 18 * 255 / 256 gives 17.
    EXPECT_EQ(im.rgb, (Bytes{0x12 * 255 / 256, 0x56 * 255 / 256, 0x9A * 255 / 256, 0, 0, 0}));
    decodedimage plain;
    ASSERT_TRUE(decode(plain, pngfile(p)));
    EXPECT_EQ(plain.rgb, (Bytes{0x12, 0x56, 0x9A, 0xAB, 0xCD, 0xEF}));
}

TEST(PngReader, RgbaAndInterlacedEqualsPlain) {
    std::mt19937 rng(5);
    PngSpec p;
    // Neither side is a multiple of 8, so the 8 by 8 interlace pattern is cut off at the right and
    // bottom edges. The fixed seed gives the same pixels on every run.
    p.width = 13;
    p.height = 11;
    p.colourtype = PNG_COLOR_TYPE_RGB_ALPHA;
    p.rows.resize(13 * 11 * 4);
    for (auto& v : p.rows) v = static_cast<std::uint8_t>(rng());
    decodedimage plain, interlaced;
    ASSERT_TRUE(decode(plain, pngfile(p)));
    p.interlaced = true;
    ASSERT_TRUE(decode(interlaced, pngfile(p)));
    EXPECT_EQ(plain.rgb, interlaced.rgb);
    EXPECT_EQ(plain.alpha, interlaced.alpha);
    ASSERT_EQ(plain.alpha.size(), 13u * 11u);
    for (std::size_t i = 0; i < plain.alpha.size(); ++i) {
        EXPECT_EQ(plain.alpha[i], p.rows[4 * i + 3]);
        EXPECT_EQ(plain.rgb[3 * i + 1], p.rows[4 * i + 1]);
    }
}

TEST(PngReader, GreyscaleStopsWithTheTypeMessage) {
    PngSpec p;
    p.colourtype = PNG_COLOR_TYPE_GRAY;
    p.rows = {1, 2, 3, 4};
    decodedimage im;
    try {
        decode(im, pngfile(p));
        // Reached only when decode returns, with either result, instead of throwing.
        FAIL();
    } catch (const FatalError& e) {
        EXPECT_STREQ(e.what(), "(PNG) image type is not PALETTE, RGB or RGB_ALPHA");
    }
}

// Rows are read into buffers of at most 10000 bytes, counted after 16-bit samples are cut to 8.
TEST(PngReader, RowsLongerThan10000BytesAreRefused) {
    struct Case {
        int colourtype, bitdepth, width;
        bool read;
    };
    // The widths sit on both sides of the limit: 3333 * 3 = 9999 is read and 3334 * 3 = 10002 is
    // not. A 1-bit row of 10001 pixels takes 1251 bytes in the file but counts as 10001 once
    // unpacked, while a 16-bit RGB row of 19998 bytes counts as 9999.
    const Case cases[] = {
        {PNG_COLOR_TYPE_RGB, 8, 3333, true},       {PNG_COLOR_TYPE_RGB, 8, 3334, false},
        {PNG_COLOR_TYPE_RGB_ALPHA, 8, 2500, true}, {PNG_COLOR_TYPE_RGB_ALPHA, 8, 2501, false},
        {PNG_COLOR_TYPE_PALETTE, 8, 10000, true},  {PNG_COLOR_TYPE_PALETTE, 8, 10001, false},
        {PNG_COLOR_TYPE_PALETTE, 1, 10001, false}, {PNG_COLOR_TYPE_RGB, 16, 3333, true},
        {PNG_COLOR_TYPE_RGB, 16, 3334, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.colourtype) + "/" + std::to_string(c.bitdepth) + " " + std::to_string(c.width));
        PngSpec p;
        p.width = c.width;
        p.height = 2;
        p.colourtype = c.colourtype;
        p.bitdepth = c.bitdepth;
        const int samples = c.colourtype == PNG_COLOR_TYPE_RGB ? 3 : c.colourtype == PNG_COLOR_TYPE_RGB_ALPHA ? 4 : 1;
        // Bits a row, rounded up to whole bytes, for two rows. For 10001 pixels of 1 bit this is
        // (10001 + 7) / 8 = 1251.
        p.rows.assign(2 * ((std::size_t(c.width) * samples * c.bitdepth + 7) / 8), 0);
        if (c.colourtype == PNG_COLOR_TYPE_PALETTE) p.palette = {{1, 2, 3}, {4, 5, 6}};
        decodedimage im;
        EXPECT_EQ(decode(im, pngfile(p)), c.read);
        if (c.read) {
            EXPECT_EQ(im.width, c.width);
        }
    }
}

TEST(PngReader, TruncatedOrCorruptIsRefused) {
    PngSpec p;
    p.width = 8;
    p.height = 8;
    p.rows.assign(8 * 8 * 3, 0);
    for (std::size_t i = 0; i < p.rows.size(); ++i) p.rows[i] = static_cast<std::uint8_t>(i * 7);
    const std::string good = pngfile(p);
    std::string badcrc = good;
    // The chunk type takes four bytes, so offset 6 is the third byte of the compressed data.
    // Changing it without a new checksum makes the chunk's CRC wrong.
    badcrc[good.find("IDAT") + 6] ^= 0x55;
    // The signature and the whole IHDR chunk take 33 bytes, so a file of 30 ends inside the IHDR
    // checksum.
    for (const std::string& file : {good.substr(0, good.size() / 2), good.substr(0, 30), badcrc}) {
        decodedimage im;
        EXPECT_FALSE(decode(im, file));
        // A refused picture must not leave the rows that were decoded before the fault.
        EXPECT_TRUE(im.rgb.empty());
    }
}

TEST(JpegReader, GreyRampIsIndexed) {
    Bytes ramp(64 * 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 64; ++x) ramp[y * 64 + x] = static_cast<std::uint8_t>(x * 4);
    decodedimage im;
    ASSERT_TRUE(decode(im, jpegfile(64, 8, 1, ramp)));
    EXPECT_EQ(im.formattag, "JPG");
    EXPECT_EQ(im.kind, ImageKind::indexed);
    // JPEG is lossy even at quality 100, hence the tolerance of 3.
    for (std::size_t i = 0; i < ramp.size(); ++i) EXPECT_NEAR(im.index[i], ramp[i], 3);
    // The palette of a grey JPEG maps each level to itself, so the index is the grey value and rgb
    // repeats it in each channel.
    EXPECT_EQ(im.palette[4 * 200], 200);
    EXPECT_EQ(im.palette[4 * 200 + 2], 200);
    EXPECT_EQ(im.rgb[3 * 10 + 1], im.index[10]);
}

TEST(JpegReader, FlatColourIsTruecolour) {
    Bytes flat;
    for (int i = 0; i < 24 * 16; ++i) flat.insert(flat.end(), {200, 40, 90});
    decodedimage im;
    ASSERT_TRUE(decode(im, jpegfile(24, 16, 3, flat)));
    EXPECT_EQ(im.kind, ImageKind::truecolour);
    EXPECT_EQ(im.width, 24);
    EXPECT_EQ(im.height, 16);
    // With one colour all over, reduced colour resolution loses nothing, and only rounding in the
    // conversions is left to tolerate.
    for (std::size_t i = 0; i < flat.size(); ++i) EXPECT_NEAR(im.rgb[i], flat[i], 3);
}

TEST(JpegReader, TruncatedCmykAndGarbageAreRefused) {
    Bytes noise(64 * 64 * 3);
    std::mt19937 rng(9);
    for (auto& v : noise) v = static_cast<std::uint8_t>(rng());
    const std::string good = jpegfile(64, 64, 3, noise);
    // Noise compresses badly, so half the file ends well inside the picture data, while 200 bytes
    // end in the tables before it. The CMYK file is complete and is refused for its four
    // components.
    for (const std::string& file : {good.substr(0, good.size() / 2), good.substr(0, 200),
                                    std::string("\xff\xd8\xff\xff", 4), jpegfile(8, 8, 4, Bytes(8 * 8 * 4, 100))}) {
        decodedimage im;
        EXPECT_FALSE(decode(im, file));
        EXPECT_TRUE(im.rgb.empty() && im.index.empty());
    }
}

// A PNG put together chunk by chunk, so that its chunks may claim what no writer would give.
std::string pngchunk(const std::string& type, const std::string& data, std::uint32_t claimed) {
    // PNG numbers are stored high byte first: 13 becomes 0, 0, 0, 13.
    auto be32 = [](std::uint32_t v) { return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; };
    std::uint32_t crc = 0xFFFFFFFF;
    // The checksum covers the type and the data but not the length, so a chunk with a false claim
    // still carries the right CRC for the bytes it has.
    for (unsigned char c : type + data) {
        crc ^= c;
        // 0 - (crc & 1) is all ones when the low bit is set and zero otherwise, which applies the
        // polynomial without a branch.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
    }
    return be32(claimed) + type + data + be32(~crc);
}

std::string pngheader(std::uint32_t width, std::uint32_t height) {
    auto be32 = [](std::uint32_t v) { return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; };
    // The length is given because the bytes hold zeros, at which a plain C string would end. Four,
    // four and five bytes make the 13 that IHDR must have.
    const std::string ihdr = be32(width) + be32(height) + std::string("\x08\x02\x00\x00\x00", 5);
    return std::string("\x89PNG\r\n\x1a\n", 8) + pngchunk("IHDR", ihdr, 13);
}

// A few hundred bytes never make the reader take gigabytes: a picture its data cannot fill, and
// a text chunk that claims two gigabytes.
TEST(PngReader, ShortFilesNeverTakeMemoryTheirClaimsAsk) {
    // 30000 * 30000 RGB pixels would take 2.7 billion bytes, against 200 bytes of data.
    const std::string huge =
        pngheader(30000, 30000) + pngchunk("IDAT", std::string(200, '\0'), 200) + pngchunk("IEND", "", 0);
    const std::string text = pngheader(4, 4) + pngchunk("tEXt", std::string(240, 'x'), 0x7E000025);
    for (const std::string& file : {text, huge}) {
        const ChildDecode run = decodeinchild(file);
        // A child that crashed or was killed says nothing about the reader, so this comes before
        // its figures are judged.
        ASSERT_TRUE(run.ran);
        // The child reports at most 125 MiB, so the limit must stay below that to catch larger
        // growth. An exception in the child does not count as a refusal.
        EXPECT_TRUE(run.refused && run.grownmib < 64) << "file of " << file.size() << " bytes";
    }
}

} // namespace
