// The kit bitmap a user hands `patcher`: read by the pack library's BMP reader with every form
// that paint programs write, and made an opaque picture.
#pragma once

#include "gameformats/dxt1.h"
#include "gameformats/result.h"

#include <string>

namespace kittools {

// The picture in the file, alpha 255 everywhere (a bitmap's own alpha is not read); or a reason
// naming the file when it cannot be read.
[[nodiscard]] lw::Result<RgbaImage> readKitBitmap(const std::string& path);

struct BitmapSize {
    int width = 0;
    int height = 0;
};
// The size of the picture readKitBitmap gives, without making the opaque picture; the same
// reason when the file cannot be read.
[[nodiscard]] lw::Result<BitmapSize> kitBitmapSize(const std::string& path);

} // namespace kittools
