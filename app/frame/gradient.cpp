// clsGradient: a sweep of one-pixel lines across the area, each in its own blended colour, with
// single-precision geometry and banker's rounding, halves to even.
#include "frame/gradient.h"

#include "frame/dialogs.h"

#include <QGuiApplication>
#include <QPaintDevice>
#include <QPainter>
#include <QPalette>
#include <QPolygon>

#include <cmath>
#include <cstdlib>

namespace lw {

namespace {
constexpr double degreesToRadians = 0.017453292519943278;

int roundEven(double value) {
    return static_cast<int>(std::nearbyint(value));
}

// Int(): rounds down.
double intOf(double value) {
    return std::floor(value);
}

quint32 rgbToColorref(QColor color) {
    return quint32(color.red()) | quint32(color.green()) << 8 | quint32(color.blue()) << 16;
}

QColor colorrefToColor(quint32 color) {
    return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

quint32 resolveSystemColor(quint32 value) {
    if ((value & 0x80000000u) && (value & 0x7FFFFFFFu) < 25) return systemColor(int(value & 0x7FFFFFFFu));
    return value;
}

// The pixels of a line from a to b, leaving out the end pixel.
QPolygon linePixels(QPoint a, QPoint b) {
    QPolygon pixels;
    int x = a.x(), y = a.y();
    const int dx = std::abs(b.x() - x), dy = -std::abs(b.y() - y);
    const int sx = x < b.x() ? 1 : -1, sy = y < b.y() ? 1 : -1;
    int error = dx + dy;
    while (x != b.x() || y != b.y()) {
        pixels << QPoint(x, y);
        const int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x += sx;
        }
        if (twice <= dx) {
            error += dx;
            y += sy;
        }
    }
    return pixels;
}
} // namespace

quint32 systemColor(int index) {
    const QPalette palette = QGuiApplication::palette();
    static const struct {
        QPalette::ColorGroup group;
        QPalette::ColorRole role;
    } roles[25] = {
        {QPalette::Active, QPalette::Button},
        {QPalette::Active, QPalette::Window},
        {QPalette::Active, QPalette::Highlight},
        {QPalette::Inactive, QPalette::Highlight},
        {QPalette::Active, QPalette::Window},
        {QPalette::Active, QPalette::Base},
        {QPalette::Active, QPalette::Shadow},
        {QPalette::Active, QPalette::WindowText},
        {QPalette::Active, QPalette::Text},
        {QPalette::Active, QPalette::HighlightedText},
        {QPalette::Active, QPalette::Window},
        {QPalette::Inactive, QPalette::Window},
        {QPalette::Active, QPalette::Dark},
        {QPalette::Active, QPalette::Highlight},
        {QPalette::Active, QPalette::HighlightedText},
        {QPalette::Active, QPalette::Button},
        {QPalette::Active, QPalette::Dark},
        {QPalette::Disabled, QPalette::Text},
        {QPalette::Active, QPalette::ButtonText},
        {QPalette::Inactive, QPalette::HighlightedText},
        {QPalette::Active, QPalette::Light},
        {QPalette::Active, QPalette::Shadow},
        {QPalette::Active, QPalette::Midlight},
        {QPalette::Active, QPalette::ToolTipText},
        {QPalette::Active, QPalette::ToolTipBase},
    };
    if (index < 0 || index >= 25) return 0;
    return rgbToColorref(palette.color(roles[index].group, roles[index].role));
}

void clsGradient::setColor1(quint32 color) {
    color1_ = resolveSystemColor(color);
}

void clsGradient::setColor2(quint32 color) {
    color2_ = resolveSystemColor(color);
}

void clsGradient::setAngle(float a) {
    angle_ = float(a - intOf(a / 360.0f) * 360.0f);
}

int clsGradient::BlendColors(quint32 color1, quint32 color2, int steps, std::vector<quint32>& colors) {
    if (steps < 2) steps = 2;
    const auto channel = [](quint32 color, int shift) { return int((color >> shift) & 0xFF); };
    const auto interpolate = [](double a, double b) { return b == 0 ? 0.0 : a / b; };
    double increment[3];
    for (int c = 0; c < 3; ++c) increment[c] = interpolate(channel(color2, 8 * c) - channel(color1, 8 * c), steps);
    colors.assign(std::size_t(steps), 0);
    colors.front() = color1;
    colors.back() = color2;
    for (int i = 1; i <= steps - 2; ++i) {
        quint32 blended = 0;
        for (int c = 0; c < 3; ++c) {
            blended |= quint32(roundEven(channel(color1, 8 * c) + i * increment[c]) & 0xFF) << (8 * c);
        }
        colors[std::size_t(i)] = blended;
    }
    return steps;
}

QPointF clsGradient::RotatePoint(QPointF C, QPointF P, float degrees) {
    const float theta = float(degrees * degreesToRadians);
    const float dx = float(P.x() - C.x());
    const float dy = float(P.y() - C.y());
    const float x = float(C.x() + dx * std::cos(double(theta)) + dy * std::sin(double(theta)));
    const float y = float(C.y() + dy * std::cos(double(theta)) - dx * std::sin(double(theta)));
    return QPointF(x, y);
}

std::vector<QPoint> clsGradient::linePoints(int W, int H) const {
    const QPointF C(intOf(W / 2.0), intOf(H / 2.0));
    const int R = W > H ? W : H;
    const float L = float((std::sqrt(double(R) * R + double(R) * R) + 2) / 2);
    QPointF P0(float(C.x() - L), C.y());
    QPointF P1(float(C.x() + L), C.y());
    const float turned = angle_ + 90.0f;
    const float theta = float(turned - intOf(turned / 360.0f) * 360.0f);
    P0 = RotatePoint(C, P0, theta);
    P1 = RotatePoint(C, P1, theta);
    const float dx = float(std::abs(P0.x() - P1.x()));
    const float dy = float(std::abs(P0.y() - P1.y()));
    const bool steep = dy >= dx;
    QPointF offset;
    QPoint step;
    const double maxX = std::max(P0.x(), P1.x()), minX = std::min(P0.x(), P1.x());
    const double maxY = std::max(P0.y(), P1.y()), minY = std::min(P0.y(), P1.y());
    const float A = angle_;
    if (A <= 90) {
        offset = steep ? QPointF(-maxX, 0) : QPointF(0, H - minY);
        step = steep ? QPoint(1, 0) : QPoint(0, -1);
    } else if (A <= 180) {
        offset = steep ? QPointF(W - minX, 0) : QPointF(0, H - minY);
        step = steep ? QPoint(-1, 0) : QPoint(0, -1);
    } else if (A <= 270) {
        offset = steep ? QPointF(W - minX, 0) : QPointF(0, -maxY);
        step = steep ? QPoint(-1, 0) : QPoint(0, 1);
    } else {
        offset = steep ? QPointF(-maxX, 0) : QPointF(0, -maxY);
        step = steep ? QPoint(1, 0) : QPoint(0, 1);
    }
    const auto rounded = [](QPointF p) { return QPoint(roundEven(float(p.x())), roundEven(float(p.y()))); };
    const auto beyond = [&](QPoint p) {
        if (step.x() > 0) return p.x() > W;
        if (step.x() < 0) return p.x() < 0;
        if (step.y() > 0) return p.y() > H;
        return p.y() < 0;
    };
    std::vector<QPoint> points;
    points.reserve(1000);
    points.push_back(rounded(P0 + offset));
    points.push_back(rounded(P1 + offset));
    for (;;) {
        points.push_back(points[points.size() - 2] + step);
        if (beyond(points[points.size() - 1]) && beyond(points[points.size() - 2])) break;
    }
    return points;
}

int clsGradient::DrawGradient(QPainter* painter, int W, int H, Dialogs* messages) {
    if (!painter || !painter->isActive()) {
        (messages ? *messages : dialogs())
            .MsgBox(nullptr, QStringLiteral("The drawing surface cannot be painted on."), MsgButtons::Ok,
                    MsgIcon::Exclamation, QStringLiteral("GradientRect"));
        return 0;
    }
    const std::vector<QPoint> points = linePoints(W, H);
    const int count = int(points.size());
    std::vector<quint32> colors;
    BlendColors(color1_, color2_, roundEven(count / 2.0), colors);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    int i = 0;
    for (; i <= count - 2; i += 2) {
        painter->setPen(QPen(colorrefToColor(colors[std::size_t(i / 2)]), 0));
        painter->drawPoints(linePixels(points[std::size_t(i)], points[std::size_t(i) + 1]));
    }
    painter->restore();
    return i;
}

bool clsGradient::Draw(QPaintDevice* target, Dialogs* messages) {
    if (!target || target->width() <= 1 || target->height() <= 1) return false;
    QPainter painter(target);
    return DrawGradient(&painter, target->width(), target->height(), messages) > 0;
}

} // namespace lw
