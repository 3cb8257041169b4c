// The benchmark kits, drawn from fixed seeds so every run compresses the same pixels.
#include "kitart/benchkits.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace kittools {

namespace {

QImage gradientKit(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, width, height);
    gradient.setColorAt(0, QColor(10, 40, 160));
    gradient.setColorAt(0.5, QColor(230, 230, 250));
    gradient.setColorAt(1, QColor(200, 20, 60));
    painter.fillRect(image.rect(), gradient);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QFont font("DejaVu Sans", 10, QFont::Bold);
    // The pixel size replaces the 10 points given above, so the letters scale with the picture and
    // not with the screen's resolution: at height 512 the word gets 102 pixels and the number 256.
    font.setPixelSize(height / 5);
    painter.setFont(font);
    painter.setPen(QColor(250, 200, 0));
    painter.drawText(QRect(0, 0, width / 2, height / 2), Qt::AlignCenter, "LOOMWRIGHT");
    font.setPixelSize(height / 2);
    // The painter holds its own copy of the font, so the new size counts only once it is set
    // again.
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QRect(width / 2, 0, width / 2, height * 3 / 4), Qt::AlignCenter, "10");
    return image;
}

// Sums of waves plus noise, then a box blur of radius 2 in both directions.
QImage plasmaKit(int width, int height) {
    // The seed fixes the noise, but the draws are handed out in loop order, y then x then channel,
    // so reordering the loops changes the picture. The sequence of normal_distribution also
    // depends on the standard library in use.
    std::mt19937 rng(2004);
    std::normal_distribution<double> noise(0, 18);
    std::vector<double> plane(std::size_t(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c) {
                // The waves can reach from -12 to 268 even before the noise, so the values stay
                // unclamped doubles until the last step.
                const double v = 128 + 60 * std::sin(x * 0.013 * (c + 1) + y * 0.007) +
                                 50 * std::cos(y * 0.021 * (3 - c) - x * 0.004) +
                                 30 * std::sin(std::hypot(x - width * 0.3, y - height * 0.6) * 0.05 + c);
                plane[(std::size_t(y) * width + x) * 3 + c] = v + noise(rng);
            }
    const auto blur = [&](int dx, int dy) {
        // A separate output keeps pixels already averaged out of their neighbours' sums.
        std::vector<double> out(plane.size());
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                for (int c = 0; c < 3; ++c) {
                    double sum = 0;
                    for (int k = -2; k <= 2; ++k) {
                        // Past an edge the edge pixel is repeated, so the divisor can stay 5: at x
                        // = 0 the columns read are 0, 0, 0, 1, 2.
                        const int sx = std::clamp(x + k * dx, 0, width - 1), sy = std::clamp(y + k * dy, 0, height - 1);
                        sum += plane[(std::size_t(sy) * width + sx) * 3 + c];
                    }
                    out[(std::size_t(y) * width + x) * 3 + c] = sum / 5;
                }
        plane.swap(out);
    };
    // Two passes of 5 samples equal one 5 x 5 average and need 10 reads a value instead of 25.
    blur(1, 0);
    blur(0, 1);
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const double* p = &plane[(std::size_t(y) * width + x) * 3];
            const auto at = [](double v) { return std::clamp(int(std::lround(v)), 0, 255); };
            image.setPixel(x, y, qRgb(at(p[0]), at(p[1]), at(p[2])));
        }
    return image;
}

QImage flatKit(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.fillRect(QRect(0, height / 3, width, height / 6), QColor(220, 0, 0));
    // Drawn after the red band so that it covers it. At width 1024 the bar starts at 448 and is
    // 128 wide.
    painter.fillRect(QRect(width / 2 - width / 16, 0, width / 8, height), Qt::black);
    painter.fillRect(QRect(0, height * 3 / 4, width, height / 4), Qt::black);
    return image;
}

} // namespace

QImage drawBenchKit(BenchKit kind, int width, int height) {
    switch (kind) {
    case BenchKit::gradient: return gradientKit(width, height);
    case BenchKit::plasma: return plasmaKit(width, height);
    default: return flatKit(width, height);
    }
}

} // namespace kittools
