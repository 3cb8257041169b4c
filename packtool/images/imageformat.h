// The image format codes shared by the image probes, extraction and the image writers; the
// numbers are those of the command line ("-e2" is BMP: code 0).
#pragma once

namespace nardex {

enum class imageformat : int { unknown = -1, bmp = 0, gif = 1, iff = 2, jpeg = 3, pcx = 4, png = 5, pl = 6 };

} // namespace nardex
