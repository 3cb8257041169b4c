// Kit pictures as the tests compare them: a decoded texture or picture record as an opaque
// 32-bit image, so two pictures compare by their colours alone.
#pragma once

#include "gameformats/fshlayout.h"

#include <QByteArray>
#include <QImage>

#include <cstdint>

namespace lwtest {

// The picture's colours; its alpha is dropped.
inline QImage opaqueImage(const kittools::RgbaImage& picture) {
    QImage image(picture.width, picture.height, QImage::Format_RGB32);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const std::uint8_t* p = &picture.pixels[(std::size_t(y) * picture.width + x) * 4];
            image.setPixel(x, y, qRgb(p[0], p[1], p[2]));
        }
    return image;
}

// The top level of a kit texture as the game would draw it (null when it cannot be decoded).
inline QImage decodeKit(const QByteArray& fsh) {
    const lw::Result<kittools::RgbaImage> decoded = kittools::decodeKitTexture(kittools::Bytes(fsh.begin(), fsh.end()));
    return decoded ? opaqueImage(*decoded) : QImage();
}

} // namespace lwtest
