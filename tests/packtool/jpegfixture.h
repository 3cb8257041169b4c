// JPEG files written by libjpeg in memory for the reader tests.
#pragma once

#include "imagefixtures.h"

#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>
#include <string>

namespace nardex::test {

struct JpegForm {
    bool densest = false;     // Huffman tables fitted to the picture at the default quality
    bool progressive = false; // with densest: a progressive file
};

// `pixels` hold `components` bytes a pixel (grey, RGB or CMYK), rows top-down. By default the
// file is a baseline one at quality 100.
inline std::string jpegfile(int width, int height, int components, const Bytes& pixels, JpegForm form = {}) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &out, &size);
    cinfo.image_width = width;
    cinfo.image_height = height;
    cinfo.input_components = components;
    cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 4 ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    if (form.densest) {
        cinfo.optimize_coding = TRUE;
        if (form.progressive) jpeg_simple_progression(&cinfo);
    } else {
        jpeg_set_quality(&cinfo, 100, TRUE);
    }
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(pixels.data() + std::size_t(cinfo.next_scanline) * width * components);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::string file(reinterpret_cast<char*>(out), size);
    std::free(out);
    return file;
}

} // namespace nardex::test
