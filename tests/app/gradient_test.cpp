// clsGradient: blending, angles, system colours and the sweep drawn into an image.
#include "frame/gradient.h"

#include "frame/dialogs.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>

#include <optional>
#include <vector>

namespace {
quint32 pixel(const QImage& image, int x, int y) {
    const QRgb c = image.pixel(x, y);
    return quint32(qRed(c)) | quint32(qGreen(c)) << 8 | quint32(qBlue(c)) << 16;
}
} // namespace

TEST(Gradient, BlendsFromFirstToLastColour) {
    struct Case {
        quint32 from, to;
        int steps;
        std::vector<quint32> expected;
    };
    const std::vector<Case> cases = {
        {0x000000, 0xFFFFFF, 1, {0x000000, 0xFFFFFF}},
        {0x000000, 0xFFFFFF, 2, {0x000000, 0xFFFFFF}},
        // The increment is the difference over steps, not steps - 1: 1/4 and 2/4 of the way.
        {0x000000, 0x0000C8, 4, {0x000000, 0x000032, 0x000064, 0x0000C8}},
        {0x000000, 0xFF0000, 5, {0x000000, 0x330000, 0x660000, 0x990000, 0xFF0000}},
        // 5 / 4 = 1.25 a step: 1.25 -> 1, 2.5 -> 2 (halves to even).
        {0x000000, 0x000005, 4, {0x000000, 0x000001, 0x000002, 0x000005}},
        // Falling channel: 10 - 5 x 1 = 5 (5/2 = 2.5 per step -> 7.5 -> 8, 5 -> 5).
        {0x00000A, 0x000005, 3, {0x00000A, 0x000008, 0x000005}},
    };
    for (const Case& c : cases) {
        std::vector<quint32> colors;
        EXPECT_EQ(lw::clsGradient::BlendColors(c.from, c.to, c.steps, colors), std::max(2, c.steps));
        EXPECT_EQ(colors, c.expected) << c.steps;
    }
}

TEST(Gradient, KeepsAnglesInOneTurnAndResolvesSystemColours) {
    const std::vector<std::pair<float, float>> angles = {{-45, 315}, {720, 0}, {450, 90}, {-90, 270}, {359.5f, 359.5f}};
    lw::clsGradient gradient;
    EXPECT_EQ(gradient.Angle(), 315.0f);
    EXPECT_EQ(gradient.Color1(), 0xFFFFD0u);
    EXPECT_EQ(gradient.Color2(), 0x400000u);
    for (const auto& [set, stored] : angles) {
        gradient.setAngle(set);
        EXPECT_EQ(gradient.Angle(), stored) << set;
    }
    QPalette palette = QGuiApplication::palette();
    const QColor face = palette.color(QPalette::Active, QPalette::Button);
    gradient.setColor1(0x8000000F); // button face
    EXPECT_EQ(gradient.Color1(), quint32(face.red()) | quint32(face.green()) << 8 | quint32(face.blue()) << 16);
    gradient.setColor2(0x80000019); // index 25: no system colour
    EXPECT_EQ(gradient.Color2(), 0x80000019u);
}

// One-pixel lines swept across a 100 x 50 area, each in the next blended colour: at 0 degrees
// columns from the left, at 90 rows upwards, starting on the line below the area.
TEST(Gradient, SweepsLinesAcrossTheAreaAtEachAngle) {
    struct Pixel {
        QPoint at;
        std::size_t line; // the sweep line whose colour it takes
    };
    struct Case {
        float angle;
        quint32 from, to;
        int (*along)(const QPoint&); // the coordinate the sweep advances in
        int step;                    // the way it advances: 1 or -1
        std::vector<int> firstLines; // that coordinate of the first three points
        int farEdge;                 // the last point lies beyond it
        std::vector<Pixel> pixels;
        std::optional<QPoint> firstColourAt; // a pixel in the first colour itself, where one shows
    };
    const auto xOf = [](const QPoint& p) { return p.x(); };
    const auto yOf = [](const QPoint& p) { return p.y(); };
    std::vector<Pixel> columns;
    for (int x : {0, 1, 50, 99}) {
        for (int y : {0, 25, 49}) columns.push_back({QPoint(x, y), std::size_t(x)});
    }
    const Case cases[] = {
        {0, 0x0000FF, 0xFF0000, xOf, 1, {0, 0, 1}, 100, columns, QPoint(0, 0)},
        // The default colours; the line below the area carries colour 0.
        {90, 0xFFFFD0, 0x400000, yOf, -1, {50, 50, 49}, 0, {{QPoint(10, 49), 1}, {QPoint(10, 0), 50}}, std::nullopt},
    };
    for (const Case& c : cases) {
        lw::clsGradient gradient;
        gradient.setAngle(c.angle);
        gradient.setColor1(c.from);
        gradient.setColor2(c.to);
        const std::vector<QPoint> points = gradient.linePoints(100, 50);
        ASSERT_GE(points.size(), 4u) << c.angle;
        for (std::size_t i = 0; i < c.firstLines.size(); ++i)
            EXPECT_EQ(c.along(points[i]), c.firstLines[i]) << c.angle << " point " << i;
        EXPECT_GT((c.along(points.back()) - c.farEdge) * c.step, 0) << c.angle;
        QImage image(100, 50, QImage::Format_RGB32);
        image.fill(Qt::black);
        ASSERT_TRUE(gradient.Draw(&image)) << c.angle;
        std::vector<quint32> colors;
        lw::clsGradient::BlendColors(c.from, c.to, int(points.size() / 2), colors);
        for (const Pixel& p : c.pixels)
            EXPECT_EQ(pixel(image, p.at.x(), p.at.y()), colors[p.line])
                << c.angle << " at " << p.at.x() << "," << p.at.y();
        if (c.firstColourAt) {
            EXPECT_EQ(pixel(image, c.firstColourAt->x(), c.firstColourAt->y()), c.from) << c.angle;
        }
    }
}

TEST(Gradient, TinyAreasDrawNothingAndPainterFaultsAreShown) {
    lw::clsGradient gradient;
    QImage line(1, 40, QImage::Format_RGB32);
    EXPECT_FALSE(gradient.Draw(&line));
    lw::ScriptedDialogs dialogs;
    QPainter inactive;
    EXPECT_EQ(gradient.DrawGradient(&inactive, 10, 10, &dialogs), 0);
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown()[0].title, QStringLiteral("GradientRect"));
    EXPECT_EQ(dialogs.shown()[0].icon, lw::MsgIcon::Exclamation);
}
