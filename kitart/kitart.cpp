// Kit drawing: one shirt outline, filled with the team's pattern, reused at every size.
#include "kitart/kitart.h"

#include <QPainter>
#include <QPainterPath>

#include <cstring>

namespace kittools {

namespace {

QColor rgb(std::uint32_t v) {
    return QColor((v >> 16) & 0xff, (v >> 8) & 0xff, v & 0xff);
}

struct Palette {
    QColor shirt, trim, shorts;
};

Palette paletteFor(const DemoTeam& team, int variant) {
    Palette p{rgb(team.shirt), rgb(team.trim), rgb(team.shorts)};
    switch (variant) {
    case 1: // away: trim and shirt swap
        return {p.trim, p.shirt, p.shirt};
    case 2: // goalkeeper
        return {QColor(0x22, 0xc5, 0x5e).darker(110), QColor(0x11, 0x11, 0x11), QColor(0x11, 0x11, 0x11)};
    case 3: // third
        return {p.shirt.darker(160), p.trim, p.trim};
    default: return p;
    }
}

// A shirt in a w x h box: body, sleeves, collar.
QPainterPath shirtPath(QRectF box) {
    const qreal w = box.width(), h = box.height();
    QPainterPath path;
    path.moveTo(box.left() + w * 0.30, box.top());
    path.lineTo(box.left() + w * 0.42, box.top() + h * 0.06);
    path.lineTo(box.left() + w * 0.58, box.top() + h * 0.06);
    path.lineTo(box.left() + w * 0.70, box.top());
    path.lineTo(box.right(), box.top() + h * 0.18);
    path.lineTo(box.left() + w * 0.88, box.top() + h * 0.40);
    path.lineTo(box.left() + w * 0.78, box.top() + h * 0.34);
    path.lineTo(box.left() + w * 0.78, box.bottom());
    path.lineTo(box.left() + w * 0.22, box.bottom());
    path.lineTo(box.left() + w * 0.22, box.top() + h * 0.34);
    path.lineTo(box.left() + w * 0.12, box.top() + h * 0.40);
    path.lineTo(box.left(), box.top() + h * 0.18);
    path.closeSubpath();
    return path;
}

void fillPattern(QPainter& painter, const QRectF& box, int pattern, const Palette& p) {
    painter.fillRect(box, p.shirt);
    const qreal w = box.width(), h = box.height();
    switch (pattern) {
    case 1:
        for (int i = 1; i < 8; i += 2) painter.fillRect(QRectF(box.left() + w * i / 8, box.top(), w / 8, h), p.trim);
        break;
    case 2:
        for (int i = 1; i < 8; i += 2) painter.fillRect(QRectF(box.left(), box.top() + h * i / 8, w, h / 8), p.trim);
        break;
    case 3: painter.fillRect(QRectF(box.left() + w / 2, box.top(), w / 2, h), p.trim); break;
    case 4: {
        QPainterPath sash;
        sash.moveTo(box.left() + w * 0.15, box.top());
        sash.lineTo(box.left() + w * 0.40, box.top());
        sash.lineTo(box.right() - w * 0.15, box.bottom());
        sash.lineTo(box.right() - w * 0.40, box.bottom());
        sash.closeSubpath();
        painter.fillPath(sash, p.trim);
        break;
    }
    default: break;
    }
}

void drawShirt(QPainter& painter, const QRectF& box, int pattern, const Palette& p, const QString& number) {
    const QPainterPath path = shirtPath(box);
    painter.save();
    painter.setClipPath(path);
    fillPattern(painter, box, pattern, p);
    painter.restore();
    painter.setPen(QPen(p.trim.darker(130), std::max<qreal>(1, box.width() / 60)));
    painter.drawPath(path);
    if (!number.isEmpty()) {
        QFont font("DejaVu Sans", 10, QFont::Bold);
        font.setPixelSize(int(box.height() * 0.36));
        painter.setFont(font);
        painter.setPen(p.trim == p.shirt ? p.shorts : p.trim);
        painter.drawText(box.adjusted(0, box.height() * 0.2, 0, 0), Qt::AlignHCenter | Qt::AlignVCenter, number);
    }
}

void drawShorts(QPainter& painter, const QRectF& box, const Palette& p) {
    QPainterPath path;
    path.moveTo(box.topLeft());
    path.lineTo(box.topRight());
    path.lineTo(box.right(), box.bottom());
    path.lineTo(box.left() + box.width() * 0.56, box.bottom());
    path.lineTo(box.left() + box.width() * 0.50, box.top() + box.height() * 0.45);
    path.lineTo(box.left() + box.width() * 0.44, box.bottom());
    path.lineTo(box.left(), box.bottom());
    path.closeSubpath();
    painter.fillPath(path, p.shorts);
    painter.setPen(QPen(p.trim, std::max<qreal>(1, box.width() / 50)));
    painter.drawPath(path);
}

} // namespace

QImage drawKitTexture(const DemoTeam& team, int variant, int width, int height) {
    const Palette p = paletteFor(team, variant);
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(p.shirt.darker(115));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal w = width, h = height;
    // Front and back of the shirt side by side, shorts in the lower band.
    drawShirt(painter, QRectF(w * 0.02, h * 0.03, w * 0.46, h * 0.66), team.pattern, p, {});
    drawShirt(painter, QRectF(w * 0.52, h * 0.03, w * 0.46, h * 0.66), team.pattern, p,
              QString::number(variant == 2 ? 1 : 10));
    drawShorts(painter, QRectF(w * 0.06, h * 0.74, w * 0.38, h * 0.23), p);
    drawShorts(painter, QRectF(w * 0.56, h * 0.74, w * 0.38, h * 0.23), p);
    return image;
}

QImage drawMinikit(const DemoTeam& team, int variant) {
    const Palette p = paletteFor(team, variant);
    QImage image(128, 256, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    drawShirt(painter, QRectF(4, 8, 120, 150), team.pattern, p, {});
    drawShorts(painter, QRectF(22, 168, 84, 80), p);
    return image;
}

RgbaImage toRgba(const QImage& image) {
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    RgbaImage out(rgba.width(), rgba.height());
    for (int y = 0; y < rgba.height(); ++y)
        std::memcpy(&out.pixels[std::size_t(y) * rgba.width() * 4], rgba.constScanLine(y),
                    std::size_t(rgba.width()) * 4);
    return out;
}

QImage fromRgba(const RgbaImage& image) {
    QImage out(image.width, image.height, QImage::Format_RGBA8888);
    for (int y = 0; y < image.height; ++y)
        std::memcpy(out.scanLine(y), &image.pixels[std::size_t(y) * image.width * 4], std::size_t(image.width) * 4);
    return out;
}

} // namespace kittools
