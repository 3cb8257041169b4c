// Screen bitmaps from DIB-style pixel rows, painting into picture boxes, twips conversions.
#include "frame/cbitmap.h"

#include "gameformats/tgadecode.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QScreen>

#include <climits>
#include <cmath>

namespace lw::CBitmap {

namespace {

// Calls pixel(row bytes, x) for each pixel into an RGB32 image; null when data falls short.
template <class Pixel>
QImage build(std::span<const std::uint8_t> data, int width, int height, bool topDown, int bytesPerPixel, Pixel pixel) {
    // Must come first: a negative size would turn into a huge unsigned number in the stride below.
    if (width <= 0 || height <= 0) return {};
    // Rows are padded to a multiple of four bytes: 5 pixels of 2 bytes make 10, and (10 + 3) / 4 *
    // 4 gives 12.
    const std::size_t stride = (std::size_t(width) * bytesPerPixel + 3) / 4 * 4;
    // The last row needs its padding too; bytes beyond the rows are ignored.
    if (data.size() < stride * std::size_t(height)) return {};
    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull()) return {};
    for (int r = 0; r < height; ++r) {
        const std::uint8_t* row = data.data() + stride * std::size_t(r);
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(topDown ? r : height - 1 - r));
        for (int x = 0; x < width; ++x) out[x] = pixel(row, x);
    }
    return image;
}

int clampToInt(long long v) {
    return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

// 45 / 30 = 1.5 gives 2, and 75 / 30 = 2.5 gives 2 as well. A divisor that is not positive gives
// 0.
int divideToEven(int value, int by) {
    if (by <= 0) return 0;
    return static_cast<int>(std::nearbyint(static_cast<double>(value) / by)); // default mode: half to even
}

} // namespace

ColourTable SetPalette(std::span<const std::uint8_t> palette) {
    ColourTable colours(256, qRgb(0, 0, 0));
    // An entry is taken only when all three of its bytes are there; a short palette leaves the
    // remaining entries black.
    for (std::size_t i = 0; i < 256 && 3 * i + 2 < palette.size(); ++i)
        colours[int(i)] = qRgb(palette[3 * i], palette[3 * i + 1], palette[3 * i + 2]);
    return colours;
}

QImage CreateBitmap8(std::span<const std::uint8_t> data, int width, int height, bool topDown,
                     const ColourTable& colours) {
    // A pixel byte can be anything up to 255 and indexes the table unchecked, so a smaller table
    // is refused here.
    if (colours.size() < 256) return {};
    return build(data, width, height, topDown, 1, [&](const std::uint8_t* row, int x) { return colours[row[x]]; });
}

QImage CreateBitmap16(std::span<const std::uint8_t> data, int width, int height, bool topDown) {
    return build(data, width, height, topDown, 2, [](const std::uint8_t* row, int x) {
        // The low byte comes first: the bytes 0x00 0x7C make 0x7C00, which is red 31 with green
        // and blue 0.
        const unsigned v = row[2 * x] | (row[2 * x + 1] << 8);
        return qRgb(tga::widen5((v >> 10) & 31), tga::widen5((v >> 5) & 31), tga::widen5(v & 31));
    });
}

QImage CreateBitmap32(std::span<const std::uint8_t> data, int width, int height, bool topDown) {
    return build(data, width, height, topDown, 4, [](const std::uint8_t* row, int x) {
        const std::uint8_t* p = row + 4 * x;
        return qRgb(p[2], p[1], p[0]);
    });
}

void PaintBitmap(const QImage& bitmap, int width, int height, QLabel* target, bool autosize) {
    target->clear();
    target->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    target->setScaledContents(false);
    if (autosize) {
        // At 96 pixels per inch, 100 pixels become 1500 twips and then 100 pixels again.
        const QPoint twips = PixelsToTwips(width, height);
        const QPoint outer = TwipsToPixels(twips.x(), twips.y());
        target->resize(outer.x(), outer.y());
    }
    const QSize outer = target->size();
    const QSize inner = target->contentsRect().size();
    QSize destination = inner;
    // A box of 100 x 50 with a border of 1 has an inner size of 98 x 48. It grows to 102 x 52, so
    // that its inner area becomes the 100 x 50 the picture is drawn in.
    if (outer != inner) {
        destination = outer;
        target->resize(outer + (outer - inner));
    }
    if (bitmap.isNull()) return;
    // The inner size is read again because the box may just have grown.
    QImage canvas(target->contentsRect().size(), QImage::Format_RGB32);
    canvas.fill(target->palette().color(target->backgroundRole()));
    {
        // The painter lives in its own block so that it has finished with the canvas before the
        // pixmap is made from it.
        QPainter painter(&canvas);
        painter.drawImage(QRect(QPoint(0, 0), destination), bitmap, QRect(0, 0, width, height));
    }
    target->setPixmap(QPixmap::fromImage(canvas));
}

QPoint twipsPerPixel() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double x = screen ? screen->logicalDotsPerInchX() : 96.0;
    const double y = screen ? screen->logicalDotsPerInchY() : 96.0;
    // An inch has 1440 twips, so 120 pixels per inch give 12. Without a screen 96 is assumed.
    return {x > 0 ? int(std::lround(1440.0 / x)) : 15, y > 0 ? int(std::lround(1440.0 / y)) : 15};
}

QPoint PixelsToTwips(int x, int y, QPoint perPixel) {
    // Multiplied in 64 bits and then clamped: 200,000,000 pixels at 15 twips would overflow an int
    // and give INT_MAX instead.
    return {clampToInt(static_cast<long long>(x) * perPixel.x()), clampToInt(static_cast<long long>(y) * perPixel.y())};
}

QPoint TwipsToPixels(int x, int y, QPoint perPixel) {
    return {divideToEven(x, perPixel.x()), divideToEven(y, perPixel.y())};
}

} // namespace lw::CBitmap
