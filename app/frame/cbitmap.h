// Bitmap creation and painting: pixel buffers laid out as device-independent bitmaps (rows on
// 4-byte strides, bottom row first unless top-down) become screen bitmaps, which are painted,
// stretched where asked, into picture boxes; and sizes converted between pixels and twips.
#pragma once

#include <QImage>
#include <QList>
#include <QPoint>

#include <cstdint>
#include <span>

class QLabel;

namespace lw::CBitmap {

// The colour table of 8-bit bitmaps: 256 entries from 768 bytes of red, green, blue.
using ColourTable = QList<QRgb>;
ColourTable SetPalette(std::span<const std::uint8_t> palette);

// Each gives the bitmap it makes (opaque RGB32), or a null image when `data` is shorter than
// the rows need or the sizes are not positive. 16 bits: 5-5-5, bit 15 ignored; 32 bits: blue,
// green, red and an ignored fourth byte.
QImage CreateBitmap8(std::span<const std::uint8_t> data, int width, int height, bool topDown,
                     const ColourTable& colours);
QImage CreateBitmap16(std::span<const std::uint8_t> data, int width, int height, bool topDown);
QImage CreateBitmap32(std::span<const std::uint8_t> data, int width, int height, bool topDown);

// Paints the source rectangle (0, 0, width, height) of `bitmap` into the picture box `target`
// and keeps it as the box's picture. With `autosize` the box first takes the image's size. A
// borderless box gets the picture in its inner size; a box with a border gets it in its outer
// size and then grows by its border, so the inner area is what the outer one was. A null
// bitmap leaves the box cleared.
void PaintBitmap(const QImage& bitmap, int width, int height, QLabel* target, bool autosize);

// Whole twips per pixel of the screen (15 at 96 pixels per inch).
QPoint twipsPerPixel();
// x times the twips per pixel; and back, quotients rounded half to even.
QPoint PixelsToTwips(int x, int y, QPoint perPixel = twipsPerPixel());
QPoint TwipsToPixels(int x, int y, QPoint perPixel = twipsPerPixel());

} // namespace lw::CBitmap
