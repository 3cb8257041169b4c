// clsGradient: blending, angles, system colours and the sweep drawn into an image.
#include "frame/gradient.h"

#include "frame/dialogs.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>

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

TEST(Gradient, AngleZeroSweepsColumnsLeftToRight) {
    lw::clsGradient gradient;
    gradient.setAngle(0);
    gradient.setColor1(0x0000FF);
    gradient.setColor2(0xFF0000);
    const std::vector<QPoint> points = gradient.linePoints(100, 50);
    ASSERT_GE(points.size(), 4u);
    EXPECT_EQ(points[0].x(), 0);
    EXPECT_EQ(points[1].x(), 0);
    EXPECT_EQ(points[2].x(), 1);
    QImage image(100, 50, QImage::Format_RGB32);
    image.fill(Qt::black);
    ASSERT_TRUE(gradient.Draw(&image));
    std::vector<quint32> colors;
    lw::clsGradient::BlendColors(0x0000FF, 0xFF0000, int(points.size() / 2), colors);
    for (int x : {0, 1, 50, 99}) {
        for (int y : {0, 25, 49}) EXPECT_EQ(pixel(image, x, y), colors[std::size_t(x)]) << x << "," << y;
    }
    EXPECT_EQ(pixel(image, 0, 0), 0x0000FFu);
}

TEST(Gradient, AngleNinetySweepsRowsUpFromBelowTheArea) {
    lw::clsGradient gradient;
    gradient.setAngle(90);
    const std::vector<QPoint> points = gradient.linePoints(100, 50);
    EXPECT_EQ(points[0].y(), 50);
    EXPECT_EQ(points[1].y(), 50);
    EXPECT_EQ(points[2].y(), 49);
    EXPECT_LT(points.back().y(), 0);
    QImage image(100, 50, QImage::Format_RGB32);
    image.fill(Qt::black);
    ASSERT_TRUE(gradient.Draw(&image));
    std::vector<quint32> colors;
    lw::clsGradient::BlendColors(gradient.Color1(), gradient.Color2(), int(points.size() / 2), colors);
    EXPECT_EQ(pixel(image, 10, 49), colors[1]); // the line below the area carries colour 0
    EXPECT_EQ(pixel(image, 10, 0), colors[50]);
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
