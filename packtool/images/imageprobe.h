// Telling an image format without decoding: by a file name's extension, or by a file's first
// bytes (format, width and height).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace nardex {

// Image format codes of the readers and writers.
enum Imageformat { formatunknown = -1, formatbmp = 0, formatgif = 1, formatiff = 2, formatjpeg = 3,
                   formatpcx = 4, formatpng = 5, formatpl = 6 };

// The format an extension names ("photo.JPEG", "x.lbm"), or -1.
int imageformatbyname(const std::string& name);

// The format of a file from its first bytes (up to 8192 are examined) and its size; width and
// height are 65535 when not found.
int probeimage(const std::uint8_t* data, std::size_t count, int& width, int& height, std::uint64_t filesize);

} // namespace nardex
