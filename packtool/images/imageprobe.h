// Telling an image format without decoding: by a file name's extension, or by a file's first
// bytes (format, width and height).
#pragma once

#include "images/imageformat.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace nardex {

// The format an extension names ("photo.JPEG", "x.lbm"), or unknown.
imageformat imageformatbyname(const std::string& name);

// The format of a file from its first bytes (up to 8192 are examined) and its size; width and
// height are 65535 when not found.
imageformat probeimage(const std::uint8_t* data, std::size_t count, int& width, int& height, std::uint64_t filesize);

} // namespace nardex
