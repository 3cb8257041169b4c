// The PNG reader through libpng: palette, RGB and RGB-with-alpha pictures at any bit depth,
// interlaced or not, with the background (bKGD) and palette transparency (tRNS) chunks.
// libpng's errors jump back here; no C++ object with a destructor lives in the functions that
// arm the jump, and nothing is thrown through the library.
#include "host/host.h"
#include "images/imagereaders.h"

#include <png.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace nardex {

namespace {

// The longest row read, in bytes after the transforms (3333 RGB or 2500 RGBA pixels): wider
// pictures are refused.
constexpr std::size_t maxpngrow = 10000;

struct PngJob {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::size_t pos = 0;
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_uint_32 width = 0, height = 0;
    int bitdepth = 0, colourtype = 0;
    std::size_t rowbytes = 0;
    bool unsupportedtype = false;
    bool background = false;
    int backgroundindex = 0;
    int key[3] = {0, 0, 0};
    int transcount = 0;
    png_bytep transalpha = nullptr;
    int palcount = 0;
    png_colorp palette = nullptr;
};

void pngreaddata(png_structp png, png_bytep out, png_size_t count) {
    auto* job = static_cast<PngJob*>(png_get_io_ptr(png));
    if (count > job->size - job->pos) png_error(png, "read past the data");
    for (png_size_t i = 0; i < count; ++i) out[i] = job->data[job->pos + i];
    job->pos += count;
}

void pngerror(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}
void pngwarning(png_structp, png_const_charp) {}

// Reads the header and the colour chunks and sets the transforms; false on any library error.
bool pngstart(PngJob& job) {
    if (setjmp(png_jmpbuf(job.png))) return false;
    png_set_read_fn(job.png, &job, pngreaddata);
    png_set_user_limits(job.png, maxpictureside, maxpictureside);
    // No chunk of a picture is longer than the file, and none but the colour chunks is needed:
    // libpng would take a text chunk's claimed length (up to 2 GiB) before finding the file too
    // short, so every other ancillary chunk is skipped unread, and what any chunk may allocate
    // is capped, as is the number of ancillary chunks kept.
    static const png_byte skipped[] = "tEXt\0zTXt\0iTXt\0iCCP\0sPLT\0eXIf\0pCAL\0sCAL\0tIME\0hIST\0"
                                      "gAMA\0cHRM\0sRGB\0sBIT\0oFFs\0pHYs\0";
    png_set_keep_unknown_chunks(job.png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
    png_set_keep_unknown_chunks(job.png, PNG_HANDLE_CHUNK_NEVER, skipped, (sizeof skipped - 1) / 5);
    png_set_chunk_malloc_max(job.png, std::max<png_alloc_size_t>(job.size, 1 << 16));
    png_set_chunk_cache_max(job.png, 128);
    png_read_info(job.png, job.info);
    int interlace = 0;
    png_get_IHDR(job.png, job.info, &job.width, &job.height, &job.bitdepth, &job.colourtype, &interlace, nullptr,
                 nullptr);
    // Deflate expands at most 1032 times: a file too short for its rows is refused before the
    // picture's memory is taken.
    const int channels = job.colourtype == PNG_COLOR_TYPE_RGB ? 3 : job.colourtype == PNG_COLOR_TYPE_RGB_ALPHA ? 4 : 1;
    const std::uint64_t rawrow = (static_cast<std::uint64_t>(job.width) * channels * job.bitdepth + 7) / 8 + 1;
    if (rawrow * job.height > static_cast<std::uint64_t>(job.size) * 1032 + 1024) return false;
    if (job.colourtype != PNG_COLOR_TYPE_PALETTE && job.colourtype != PNG_COLOR_TYPE_RGB &&
        job.colourtype != PNG_COLOR_TYPE_RGB_ALPHA) {
        job.unsupportedtype = true;
        return false;
    }
    if (job.bitdepth > 8) png_set_strip_16(job.png);
    png_set_packing(job.png);
    png_set_interlace_handling(job.png);
    png_color_16p bkgd = nullptr;
    if (png_get_bKGD(job.png, job.info, &bkgd) && bkgd) {
        job.background = true;
        job.backgroundindex = bkgd->index;
        // A 16-bit picture keeps the key's high bytes, as its samples do after stripping.
        const int shift = job.bitdepth > 8 ? 8 : 0;
        job.key[0] = (bkgd->red >> shift) & 0xFF;
        job.key[1] = (bkgd->green >> shift) & 0xFF;
        job.key[2] = (bkgd->blue >> shift) & 0xFF;
    }
    if (job.colourtype == PNG_COLOR_TYPE_PALETTE) {
        png_get_tRNS(job.png, job.info, &job.transalpha, &job.transcount, nullptr);
        png_get_PLTE(job.png, job.info, &job.palette, &job.palcount);
    }
    png_read_update_info(job.png, job.info);
    job.rowbytes = png_get_rowbytes(job.png, job.info);
    return job.rowbytes <= maxpngrow;
}

// Reads every row (all interlace passes) and the end of the file; false on any library error.
bool pngrows(PngJob& job, png_bytepp rows) {
    if (setjmp(png_jmpbuf(job.png))) return false;
    png_read_image(job.png, rows);
    png_read_end(job.png, nullptr);
    return true;
}

// Moves the decoded rows into the picture's planes.
void pngstore(decodedimage& image, const PngJob& job, const Buffer& pixels) {
    for (int y = 0; y < image.height; ++y) {
        const std::uint8_t* row = pixels.data() + job.rowbytes * y;
        for (int x = 0; x < image.width; ++x) {
            const std::size_t at = static_cast<std::size_t>(y) * image.width + x;
            if (job.colourtype == PNG_COLOR_TYPE_PALETTE) {
                image.index[at] = row[x];
            } else if (job.colourtype == PNG_COLOR_TYPE_RGB_ALPHA) {
                const std::uint8_t* p = row + 4 * x;
                setpixelalpha(image, x, y, p[0], p[1], p[2], p[3]);
            } else {
                const std::uint8_t* p = row + 3 * x;
                const bool iskey = job.background && p[0] == job.key[0] && p[1] == job.key[1] && p[2] == job.key[2];
                setpixelalpha(image, x, y, p[0], p[1], p[2], iskey ? 0 : 255);
            }
        }
    }
}

} // namespace

bool decodepng(decodedimage& image, const std::uint8_t* data, std::size_t size) {
    image.formattag = "PNG";
    for (int i = 0; i < 256; ++i) setpalette(image.palette, i, 0, 0, 0, 255);
    PngJob job;
    job.data = data;
    job.size = size;
    job.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &job, pngerror, pngwarning);
    if (!job.png) return false;
    job.info = png_create_info_struct(job.png);
    bool ok = job.info && pngstart(job);
    Buffer pixels;
    std::vector<png_bytep> rows;
    if (ok) {
        const bool indexed = job.colourtype == PNG_COLOR_TYPE_PALETTE;
        const std::size_t needed = static_cast<std::size_t>(job.width) * (indexed                                ? 1
                                                                          : job.colourtype == PNG_COLOR_TYPE_RGB ? 3
                                                                                                                 : 4);
        ok = job.rowbytes >= needed && allocimage(image, indexed ? planeindex : planergb, job.width, job.height);
    }
    if (ok) {
        if (job.background) image.palette[4 * job.backgroundindex + 3] = 0;
        for (int i = 0; i < job.transcount && i < 256; ++i) image.palette[4 * i + 3] = job.transalpha[i];
        for (int i = 0; i < job.palcount && i < 256; ++i) {
            image.palette[4 * i] = job.palette[i].red;
            image.palette[4 * i + 1] = job.palette[i].green;
            image.palette[4 * i + 2] = job.palette[i].blue;
        }
        if (job.colourtype == PNG_COLOR_TYPE_RGB_ALPHA) initalpha(image);
        pixels.assign(job.rowbytes * job.height, 0);
        rows.resize(job.height);
        for (png_uint_32 y = 0; y < job.height; ++y) rows[y] = pixels.data() + job.rowbytes * y;
        ok = pngrows(job, rows.data());
    }
    const bool unsupportedtype = job.unsupportedtype;
    png_destroy_read_struct(&job.png, job.info ? &job.info : nullptr, nullptr);
    if (unsupportedtype) fatalerror("(PNG) image type is not PALETTE, RGB or RGB_ALPHA");
    if (ok) pngstore(image, job, pixels);
    return ok;
}

} // namespace nardex
