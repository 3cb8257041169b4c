// The PNG writer on libpng: palette pictures with tRNS and bKGD, RGB or RGBA pictures, with sBIT
// and a gAMA of 1.0, written into memory. libpng reports errors by longjmp, so the part that
// calls it holds only plain data and nothing is ever thrown through it.
#include "images/imagewriter.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>

namespace nardex {

namespace {

// Everything the libpng calls need, prepared beforehand so that no object with a destructor
// lives between setjmp and the library calls.
struct PngJob {
    const imagebuf* image;
    Buffer* out;
    std::uint8_t* row; // room for one row of the widest pixel form
    int transparent;   // -1 none
    bool withalpha;
    bool outofmemory;
};

void writecallback(png_structp png, png_bytep data, png_size_t length) {
    auto* job = static_cast<PngJob*>(png_get_io_ptr(png));
    try {
        job->out->insert(job->out->end(), data, data + length);
        return;
    } catch (...) {
        job->outofmemory = true;
    }
    png_error(png, "out of memory");
}

void flushcallback(png_structp) {}

// libpng's messages stay quiet: a refusal is reported as a failed write by the caller.
[[noreturn]] void errorcallback(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}
void warningcallback(png_structp, png_const_charp) {}

void fillrow(const PngJob& job, std::size_t y) {
    const imagebuf& image = *job.image;
    const std::size_t width = std::size_t(image.width);
    if (!image.index.empty()) {
        std::copy_n(image.index.data() + y * width, width, job.row);
        return;
    }
    const std::uint8_t* rgb = image.rgb.data() + y * width * 3;
    if (!job.withalpha) {
        std::copy_n(rgb, width * 3, job.row);
        return;
    }
    const std::uint8_t* alpha = image.alpha.data() + y * width;
    for (std::size_t x = 0; x < width; ++x) {
        std::uint8_t* d = job.row + x * 4;
        d[0] = rgb[x * 3], d[1] = rgb[x * 3 + 1], d[2] = rgb[x * 3 + 2], d[3] = alpha[x];
    }
}

// Gives false when libpng failed. Plain data only from here on.
bool runlibpng(PngJob* job) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, errorcallback, warningcallback);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, job, writecallback, flushcallback);
    // Rows go to zlib unfiltered: the writer then costs little beyond zlib itself (row filters
    // with their search made extraction several times slower for a modest size gain).
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);

    const imagebuf& image = *job->image;
    const auto width = png_uint_32(image.width), height = png_uint_32(image.height);
    png_color_8 sigbits{};
    sigbits.red = sigbits.green = sigbits.blue = 8;
    if (image.index.empty()) {
        if (job->withalpha) sigbits.alpha = 8;
        png_set_IHDR(png, info, width, height, 8, job->withalpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    } else {
        png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_color colours[256];
        png_byte alphas[256];
        for (int i = 0; i < 256; ++i) {
            colours[i].red = image.palette[std::size_t(i) * 4];
            colours[i].green = image.palette[std::size_t(i) * 4 + 1];
            colours[i].blue = image.palette[std::size_t(i) * 4 + 2];
            alphas[i] = image.palette[std::size_t(i) * 4 + 3];
        }
        png_set_PLTE(png, info, colours, 256);
        png_color_16 background{};
        if (job->transparent >= 0) {
            png_set_tRNS(png, info, alphas, 256, nullptr);
            background.index = png_byte(job->transparent);
        } else {
            background.index = 255;
        }
        png_set_bKGD(png, info, &background);
    }
    png_set_sBIT(png, info, &sigbits);
    png_set_gAMA(png, info, 1.0);
    png_write_info(png, info);
    for (png_uint_32 y = 0; y < height; ++y) {
        fillrow(*job, y);
        png_bytep row = job->row;
        png_write_rows(png, &row, 1);
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

std::optional<Buffer> encodepng(const imagebuf& image) {
    if (!planesok(image)) return std::nullopt;
    Buffer out;
    Buffer row(std::size_t(image.width) * 4 + 1);
    PngJob job{};
    job.image = &image;
    job.out = &out;
    job.row = row.data();
    job.transparent = transparentindex(image.palette);
    job.withalpha = false;
    for (std::uint8_t a : image.alpha)
        if (a != 0) {
            job.withalpha = true;
            break;
        }
    if (!runlibpng(&job)) return std::nullopt;
    return out;
}

} // namespace nardex
