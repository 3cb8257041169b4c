// The JPEG reader through libjpeg: greyscale pictures become indexed with a grey ramp, colour
// pictures truecolour. libjpeg's errors jump back here; no C++ object with a destructor lives in
// the functions that arm the jump, and nothing is thrown through the library.
#include "images/imagereaders.h"

#include <csetjmp>
#include <cstdio>

#include <jerror.h>
#include <jpeglib.h>

namespace nardex {

namespace {

// Huffman-coded data take at least a bit for each 8×8 block of a scan, so no file gives more than
// 512 pixels a byte (arithmetic coding, which almost nothing writes, aside). A picture larger than
// twice that is refused before anything is allocated for it: libjpeg would fill what the data
// leave out.
constexpr std::uint64_t mostpixelsperbyte = 1024;

struct JpegErrors {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

// Messages are dropped; the tool reports a failed picture in its own words.
void jpegmessage(j_common_ptr) {}

void jpegerrorexit(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<JpegErrors*>(cinfo->err)->jump, 1);
}

// Warnings are allowed, except that the data ran out: that picture is truncated.
void jpegwarning(j_common_ptr cinfo, int level) {
    if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF) jpegerrorexit(cinfo);
}

struct JpegJob {
    jpeg_decompress_struct cinfo;
    JpegErrors errors;
    bool created = false;
};

// Creates the decompressor over the data and reads the header; false on any library error.
bool jpegstart(JpegJob& job, const std::uint8_t* data, std::size_t size) {
    job.cinfo.err = jpeg_std_error(&job.errors.mgr);
    job.errors.mgr.error_exit = jpegerrorexit;
    job.errors.mgr.output_message = jpegmessage;
    job.errors.mgr.emit_message = jpegwarning;
    if (setjmp(job.errors.jump)) return false;
    jpeg_create_decompress(&job.cinfo);
    job.created = true;
    jpeg_mem_src(&job.cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&job.cinfo, TRUE);
    if (job.cinfo.jpeg_color_space == JCS_CMYK || job.cinfo.jpeg_color_space == JCS_YCCK) return false;
    job.cinfo.out_color_space = job.cinfo.jpeg_color_space == JCS_GRAYSCALE ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_calc_output_dimensions(&job.cinfo);
    return true;
}

// Decodes every row into `out` (rowbytes apart); false on any library error.
bool jpegrows(JpegJob& job, std::uint8_t* out, std::size_t rowbytes) {
    if (setjmp(job.errors.jump)) return false;
    jpeg_start_decompress(&job.cinfo);
    while (job.cinfo.output_scanline < job.cinfo.output_height) {
        JSAMPROW row = out + rowbytes * job.cinfo.output_scanline;
        jpeg_read_scanlines(&job.cinfo, &row, 1);
    }
    jpeg_finish_decompress(&job.cinfo);
    return true;
}

} // namespace

bool decodejpeg(decodedimage& image, const std::uint8_t* data, std::size_t size) {
    image.formattag = "JPG";
    for (int i = 0; i < 256; ++i) setpalette(image.palette, i, i, i, i, 255);
    JpegJob job{};
    bool ok = jpegstart(job, data, size);
    if (ok) {
        const bool grey = job.cinfo.output_components == 1;
        const std::uint64_t pixels = std::uint64_t{job.cinfo.output_width} * job.cinfo.output_height;
        ok = (grey || job.cinfo.output_components == 3) && pixels <= mostpixelsperbyte * size &&
             allocimage(image, grey ? planeindex : planergb, job.cinfo.output_width, job.cinfo.output_height);
        if (ok) {
            std::uint8_t* out = grey ? image.index.data() : image.rgb.data();
            ok = jpegrows(job, out, static_cast<std::size_t>(image.width) * (grey ? 1 : 3));
        }
    }
    if (job.created) jpeg_destroy_decompress(&job.cinfo);
    return ok;
}

} // namespace nardex
