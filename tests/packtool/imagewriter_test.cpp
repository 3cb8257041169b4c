// The image file writers: byte-exact BMP and PCX, GIF through an independent LZW decoder, PNG
// read back with libpng, file names, refused formats and full disks.
#include "images/imagewriter.h"
#include "shpi/palette.h"
#include "testhost.h"

#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <map>

using namespace nardex;
using namespace nardex::test;

namespace {

imagebuf picture(int width, int height, bool indexed) {
    imagebuf image;
    image.width = width, image.height = height;
    image.palette = greyramp();
    const std::size_t count = std::size_t(width) * std::size_t(height);
    if (indexed) {
        for (std::size_t i = 0; i < count; ++i) image.index.push_back(std::uint8_t(i * 37 + 11));
    }
    for (std::size_t i = 0; i < count * 3; ++i) image.rgb.push_back(std::uint8_t(i * 91 + 3));
    return image;
}

Buffer le32(std::uint32_t v) {
    return {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)};
}

Buffer join(std::initializer_list<Buffer> parts) {
    Buffer out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

Buffer bmpheader(std::uint32_t filesize, std::uint32_t offset, int width, int height, int bits, int colours) {
    return join({{'B', 'M'},
                 le32(filesize),
                 le32(0),
                 le32(offset),
                 le32(40),
                 le32(std::uint32_t(width)),
                 le32(std::uint32_t(height)),
                 {1, 0, std::uint8_t(bits), 0},
                 le32(0),
                 le32(0),
                 le32(0),
                 le32(0),
                 le32(std::uint32_t(colours)),
                 le32(0)});
}

TEST(BmpWriter, IndexedThreeByTwo) {
    imagebuf image = picture(3, 2, true);
    image.index = {1, 2, 3, 4, 5, 6};
    image.palette[4 * 5 + 3] = 0; // alpha is not written
    Buffer palette;
    for (int i = 0; i < 256; ++i) palette.insert(palette.end(), {std::uint8_t(i), std::uint8_t(i), std::uint8_t(i), 0});
    const Buffer expected = join({bmpheader(1086, 1078, 3, 2, 8, 256), palette, {4, 5, 6, 0, 1, 2, 3, 0}});
    EXPECT_EQ(encodebmp(image), expected);
}

TEST(BmpWriter, TruecolourTwoByTwo) {
    imagebuf image = picture(2, 2, false);
    image.rgb = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    image.alpha = {0, 0, 0, 0};
    const Buffer expected = join({bmpheader(70, 54, 2, 2, 24, 0), {9, 8, 7, 12, 11, 10, 0, 0, 3, 2, 1, 6, 5, 4, 0, 0}});
    EXPECT_EQ(encodebmp(image), expected);
}

TEST(PcxWriter, RunsEscapesAndPalette) {
    imagebuf image = picture(72, 2, true);
    Buffer& px = image.index;
    std::fill_n(px.begin(), 70, 5);      // a run of 63 and a run of 7
    px[70] = 0xC5, px[71] = 0xC5;        // two equal at the row's end: escaped singles
    std::fill_n(px.begin() + 72, 3, 7);  // a run of exactly 3
    std::fill_n(px.begin() + 75, 67, 0); // 63 + 4
    px[142] = 8, px[143] = 8;
    const auto out = encodepcx(image);
    ASSERT_TRUE(out);
    Buffer header = {10, 5, 1, 8, 0, 0, 0, 0, 71, 0, 1, 0, 72, 0, 2, 0};
    header.resize(64, 0);
    header.insert(header.end(), {0, 1, 72, 0, 2, 0});
    header.resize(128, 0);
    const Buffer rows = {0xFF, 5, 0xC7, 5, 0xC1, 0xC5, 0xC1, 0xC5, 0xC3, 7, 0xFF, 0, 0xC4, 0, 8, 8};
    Buffer palette = {0x0C};
    for (int i = 0; i < 256; ++i) palette.insert(palette.end(), 3, std::uint8_t(i));
    EXPECT_EQ(*out, join({header, rows, palette}));
}

TEST(PcxWriter, LoneHighIndexIsEscaped) {
    imagebuf image = picture(3, 1, true);
    image.index = {0xC5, 0xBF, 0xC0};
    const auto out = encodepcx(image);
    ASSERT_TRUE(out);
    EXPECT_EQ(Buffer(out->begin() + 128, out->end() - 769), (Buffer{0xC1, 0xC5, 0xBF, 0xC1, 0xC0}));
}

// An independent GIF reader for the tests: the global table, the graphic control extension and
// the LZW image data (variable-width codes, clear and end codes, widening at 2^width).
struct GifPicture {
    int width = 0, height = 0;
    Buffer table;
    int gceflags = -1, transparent = -1;
    Buffer indices;
    int clears = 0;
};

bool readgif(const Buffer& file, GifPicture& gif) {
    if (file.size() < 13 + 768 || std::string(file.begin(), file.begin() + 6) != "GIF89a" || file[10] != 0xF7)
        return false;
    gif.width = file[6] | file[7] << 8, gif.height = file[8] | file[9] << 8;
    gif.table.assign(file.begin() + 13, file.begin() + 13 + 768);
    std::size_t p = 13 + 768;
    if (file.at(p) != 0x21 || file.at(p + 1) != 0xF9 || file.at(p + 2) != 4 || file.at(p + 7) != 0) return false;
    gif.gceflags = file[p + 3], gif.transparent = file[p + 6];
    p += 8;
    if (file.at(p) != 0x2C || file.at(p + 9) != 0 || file.at(p + 10) != 8) return false;
    p += 11;
    Buffer data;
    while (file.at(p) != 0) {
        const std::size_t n = file[p];
        data.insert(data.end(), file.begin() + std::ptrdiff_t(p + 1), file.begin() + std::ptrdiff_t(p + 1 + n));
        p += 1 + n;
    }
    if (file.at(p + 1) != 0x3B || p + 2 != file.size()) return false;
    std::vector<Buffer> dict;
    int width = 9;
    std::size_t bitpos = 0;
    Buffer previous;
    auto reset = [&] {
        dict.clear();
        for (int i = 0; i < 258; ++i) dict.push_back(i < 256 ? Buffer{std::uint8_t(i)} : Buffer{});
        width = 9;
        previous.clear();
    };
    reset();
    for (;;) {
        if (bitpos + std::size_t(width) > data.size() * 8) return false;
        unsigned code = 0;
        for (int b = 0; b < width; ++b, ++bitpos) code |= unsigned(data[bitpos / 8] >> (bitpos % 8) & 1) << b;
        if (code == 256) {
            reset();
            ++gif.clears;
            continue;
        }
        if (code == 257) break;
        Buffer entry;
        if (code < dict.size() && code != 256 && code != 257) {
            entry = dict[code];
        } else if (code == dict.size() && !previous.empty()) {
            entry = previous;
            entry.push_back(previous[0]);
        } else {
            return false;
        }
        if (!previous.empty() && dict.size() < 4096) {
            Buffer added = previous;
            added.push_back(entry[0]);
            dict.push_back(added);
        }
        if (dict.size() == (1u << width) && width < 12) ++width;
        gif.indices.insert(gif.indices.end(), entry.begin(), entry.end());
        previous = entry;
    }
    return true;
}

TEST(GifWriter, IndexedPictureReadsBackWithItsTransparentIndex) {
    imagebuf image = picture(300, 200, true); // enough strings to fill the table several times
    image.palette[4 * 9 + 3] = 128;
    image.palette[4 * 7 + 3] = 3;
    image.palette[4 * 200 + 3] = 3; // tie: the first keeps it
    const auto out = encodegif(image);
    ASSERT_TRUE(out);
    GifPicture gif;
    ASSERT_TRUE(readgif(*out, gif));
    EXPECT_EQ(gif.width, 300);
    EXPECT_EQ(gif.height, 200);
    EXPECT_EQ(gif.indices, image.index);
    EXPECT_GE(gif.clears, 2) << "the table never filled";
    EXPECT_EQ(gif.gceflags, 1);
    EXPECT_EQ(gif.transparent, 7);
    EXPECT_EQ(gif.table[3 * 77], 77);
}

TEST(GifWriter, OpaquePaletteHasNoTransparencyAndEmptyPictureIsValid) {
    for (int width : {0, 1, 5}) {
        imagebuf image = picture(width, 1, true);
        const auto out = encodegif(image);
        ASSERT_TRUE(out);
        GifPicture gif;
        ASSERT_TRUE(readgif(*out, gif));
        EXPECT_EQ(gif.indices, image.index);
        EXPECT_EQ(gif.gceflags, 0);
        EXPECT_EQ(gif.transparent, 0);
    }
}

TEST(GifWriter, TruecolourIsReducedToIndicesOneTo255) {
    imagebuf image = picture(64, 64, false);
    image.palette[0] = 17, image.palette[3] = 0;
    const auto out = encodegif(image);
    ASSERT_TRUE(out);
    GifPicture gif;
    ASSERT_TRUE(readgif(*out, gif));
    ASSERT_EQ(gif.indices.size(), 64u * 64u);
    std::size_t error = 0;
    for (std::size_t i = 0; i < gif.indices.size(); ++i) {
        ASSERT_NE(gif.indices[i], 0);
        for (int c = 0; c < 3; ++c)
            error += std::size_t(
                std::abs(gif.table[gif.indices[i] * 3u + std::size_t(c)] - image.rgb[i * 3 + std::size_t(c)]));
    }
    EXPECT_LT(error / (64 * 64 * 3), 40u) << "colours far from the picture";
    EXPECT_EQ(gif.table[0], 17) << "entry 0 keeps its colour";
    EXPECT_EQ(gif.transparent, 0) << "transparent index from the palette before the reduction";
}

// libpng reading from memory, as an independent check of the written files.
struct PngRead {
    int width = 0, height = 0, colourtype = -1;
    Buffer pixels; // rows as stored
    std::vector<std::string> chunks;
    int background = -1;
    Buffer trns;
    Buffer plte;
};

struct Reader {
    const Buffer* data;
    std::size_t pos;
};

void readcallback(png_structp png, png_bytep out, png_size_t length) {
    auto* r = static_cast<Reader*>(png_get_io_ptr(png));
    if (r->pos + length > r->data->size()) png_error(png, "short");
    std::copy_n(r->data->data() + r->pos, length, out);
    r->pos += length;
}

bool readpng(const Buffer& file, PngRead& result) {
    for (std::size_t p = 8; p + 8 <= file.size();) {
        const std::size_t n =
            std::size_t(file[p]) << 24 | std::size_t(file[p + 1]) << 16 | std::size_t(file[p + 2]) << 8 | file[p + 3];
        result.chunks.emplace_back(file.begin() + std::ptrdiff_t(p + 4), file.begin() + std::ptrdiff_t(p + 8));
        p += 12 + n;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    Reader reader{&file, 0};
    std::vector<png_bytep> rows;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &reader, readcallback);
    png_read_info(png, info);
    result.width = int(png_get_image_width(png, info));
    result.height = int(png_get_image_height(png, info));
    result.colourtype = png_get_color_type(png, info);
    png_color_16p bkgd = nullptr;
    if (png_get_bKGD(png, info, &bkgd)) result.background = bkgd->index;
    png_bytep alphas = nullptr;
    int ntrans = 0;
    if (png_get_tRNS(png, info, &alphas, &ntrans, nullptr)) result.trns.assign(alphas, alphas + ntrans);
    png_colorp plte = nullptr;
    int nplte = 0;
    if (png_get_PLTE(png, info, &plte, &nplte))
        for (int i = 0; i < nplte; ++i)
            result.plte.insert(result.plte.end(), {plte[i].red, plte[i].green, plte[i].blue});
    const std::size_t rowbytes = png_get_rowbytes(png, info);
    result.pixels.assign(rowbytes * std::size_t(result.height), 0);
    for (int y = 0; y < result.height; ++y) rows.push_back(&result.pixels[rowbytes * std::size_t(y)]);
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

bool has(const std::vector<std::string>& chunks, const std::string& name) {
    return std::find(chunks.begin(), chunks.end(), name) != chunks.end();
}

// Each picture read back by libpng: its colour type and rows, and the chunks that go with them.
TEST(PngWriter, ColourTypesAndTransparency) {
    struct Case {
        const char* name;
        imagebuf image;
        int colourtype;
        Buffer pixels;    // rows as stored
        int background;   // bKGD palette index, -1 for none
        Buffer trns;      // empty: no tRNS chunk
        std::size_t plte; // bytes of PLTE
    };
    const imagebuf indexed = picture(17, 5, true);
    imagebuf keyed = indexed;
    keyed.palette[4 * 40 + 3] = 0;
    Buffer keyedalphas(256, 255);
    keyedalphas[40] = 0;
    const imagebuf rgb = picture(9, 4, false);
    imagebuf zeroalpha = rgb;
    zeroalpha.alpha.assign(36, 0); // an all-zero alpha plane counts as none
    imagebuf rgba = zeroalpha;
    rgba.alpha[35] = 200;
    Buffer rgbapixels;
    for (std::size_t i = 0; i < 36; ++i)
        rgbapixels.insert(rgbapixels.end(), {rgb.rgb[i * 3], rgb.rgb[i * 3 + 1], rgb.rgb[i * 3 + 2], rgba.alpha[i]});
    const Case cases[] = {
        {"indexed, opaque", indexed, PNG_COLOR_TYPE_PALETTE, indexed.index, 255, {}, 768},
        {"indexed, one see-through index", keyed, PNG_COLOR_TYPE_PALETTE, keyed.index, 40, keyedalphas, 768},
        {"truecolour", rgb, PNG_COLOR_TYPE_RGB, rgb.rgb, -1, {}, 0},
        {"truecolour, all-zero alpha", zeroalpha, PNG_COLOR_TYPE_RGB, rgb.rgb, -1, {}, 0},
        {"truecolour with alpha", rgba, PNG_COLOR_TYPE_RGB_ALPHA, rgbapixels, -1, {}, 0},
    };
    for (const Case& c : cases) {
        PngRead read;
        ASSERT_TRUE(readpng(*encodepng(c.image), read)) << c.name;
        EXPECT_EQ(read.colourtype, c.colourtype) << c.name;
        EXPECT_EQ(read.pixels, c.pixels) << c.name;
        EXPECT_EQ(read.background, c.background) << c.name;
        EXPECT_EQ(has(read.chunks, "tRNS"), !c.trns.empty()) << c.name;
        EXPECT_EQ(read.trns, c.trns) << c.name;
        EXPECT_EQ(read.plte.size(), c.plte) << c.name;
        EXPECT_TRUE(has(read.chunks, "sBIT") && has(read.chunks, "gAMA")) << c.name;
    }
}

TEST(PngWriter, LibpngRefusalIsAFailureNotAnException) {
    EXPECT_FALSE(encodepng(picture(0, 3, false)));
    imagebuf broken = picture(4, 4, false);
    broken.rgb.resize(5);
    EXPECT_FALSE(encodepng(broken));
}

TEST(WriteImage, FileNamesByFormat) {
    struct Case {
        imageformat format;
        std::string name, file;
    };
    const Case cases[] = {
        {imageformat::bmp, "0000", "0000.bmp"},       {imageformat::bmp, "pic.BMP", "pic.BMP"},
        {imageformat::gif, "pic.gif", "pic.gif.gif"}, {imageformat::pcx, "a", "a.pcx"},
        {imageformat::pcx, "x.Pcx", "x.Pcx"},         {imageformat::png, ".png", ".png"},
        {imageformat::png, "png", "png.png"},         {imageformat::png, "k.png", "k.png"},
    };
    ScratchDir dir;
    CapturingConsole console;
    ScopedHost host(nullptr, &console);
    const imagebuf image = picture(3, 3, true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(writeimage(c.format, dir.file(c.name), image));
        EXPECT_TRUE(std::filesystem::exists(dir.file(c.file)));
    }
    const Buffer bmp = *encodebmp(image);
    EXPECT_EQ(readbytes(dir.file("0000.bmp")), std::string(bmp.begin(), bmp.end()));
}

TEST(WriteImage, UnwritableFormatsAreFatal) {
    const imagebuf image = picture(1, 1, true);
    const std::map<imageformat, std::string> cases = {{imageformat::jpeg, "No JPEG write support"},
                                                      {imageformat::iff, "unknown format 2"},
                                                      {imageformat::pl, "unknown format 6"},
                                                      {imageformat::unknown, "unknown format -1"}};
    for (const auto& [format, message] : cases) {
        try {
            writeimage(format, "never", image);
            ADD_FAILURE() << static_cast<int>(format);
        } catch (const FatalError& e) {
            EXPECT_EQ(e.what(), message);
        }
    }
}

TEST(WriteImage, FullDiskFailsAndKeepsTheOldFile) {
    ScratchDir dir;
    CapturingConsole console;
    writebytes(dir.file("old.png"), "previous");
    for (imageformat format : {imageformat::bmp, imageformat::gif, imageformat::pcx, imageformat::png}) {
        FailingFileSystem disk(100);
        ScopedHost host(&disk, &console);
        SCOPED_TRACE(static_cast<int>(format));
        EXPECT_FALSE(writeimage(format, dir.file("old"), picture(40, 40, format != imageformat::png)));
    }
    EXPECT_EQ(readbytes(dir.file("old.png")), "previous");
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        EXPECT_EQ(entry.path().filename(), "old.png") << "left behind";
}

} // namespace
