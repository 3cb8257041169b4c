// Bitmap creation from DIB-style rows, painting into picture boxes with and without a border,
// and the twips conversions.
#include "frame/cbitmap.h"

#include <QLabel>

#include <gtest/gtest.h>

using namespace lw;

TEST(CBitmap, PaletteAndRowOrder) {
    std::vector<std::uint8_t> palette(768, 0);
    palette[0] = 255;
    palette[3 * 200 + 1] = 128;
    const CBitmap::ColourTable colours = CBitmap::SetPalette(palette);
    EXPECT_EQ(colours[0], qRgb(255, 0, 0));
    EXPECT_EQ(colours[200], qRgb(0, 128, 0));

    // Two rows of width 1 on 4-byte strides: bottom row first unless top-down.
    const std::vector<std::uint8_t> rows = {0, 0, 0, 0, 200, 0, 0, 0};
    const QImage bottomUp = CBitmap::CreateBitmap8(rows, 1, 2, false, colours);
    EXPECT_EQ(bottomUp.pixel(0, 1), qRgb(255, 0, 0));
    EXPECT_EQ(bottomUp.pixel(0, 0), qRgb(0, 128, 0));
    const QImage topDown = CBitmap::CreateBitmap8(rows, 1, 2, true, colours);
    EXPECT_EQ(topDown.pixel(0, 0), qRgb(255, 0, 0));

    // Rows that do not fit the data make no bitmap.
    EXPECT_TRUE(CBitmap::CreateBitmap8(std::span(rows).first(7), 1, 2, false, colours).isNull());
    EXPECT_TRUE(CBitmap::CreateBitmap32(rows, 2, 2, false).isNull());
    EXPECT_TRUE(CBitmap::CreateBitmap16(rows, 0, 1, false).isNull());
}

TEST(CBitmap, TwipsRoundHalfToEven) {
    const QPoint fifteen(15, 15);
    EXPECT_EQ(CBitmap::TwipsToPixels(7, 7, fifteen), QPoint(0, 0));
    EXPECT_EQ(CBitmap::TwipsToPixels(8, 8, fifteen), QPoint(1, 1));
    EXPECT_EQ(CBitmap::TwipsToPixels(30, 45, fifteen), QPoint(2, 3));
    EXPECT_EQ(CBitmap::TwipsToPixels(5, 15, QPoint(10, 10)), QPoint(0, 2)); // 0.5 -> 0, 1.5 -> 2
    EXPECT_EQ(CBitmap::PixelsToTwips(512, 256, fifteen), QPoint(7680, 3840));
}

TEST(CBitmap, PaintingIntoPictureBoxes) {
    QImage bitmap(4, 2, QImage::Format_RGB32);
    bitmap.fill(qRgb(10, 20, 30));
    bitmap.setPixel(3, 1, qRgb(200, 0, 0));
    struct Case {
        const char* what;
        bool border;
        bool autosize;
        QSize outerBefore;
        QSize outerAfter;
        QSize picture; // the box's picture: its inner area
        QPoint redAt;  // where the bottom-right source pixel lands
    };
    // A 1-pixel box border.
    const std::vector<Case> cases = {
        {"borderless with autosize: one to one", false, true, {50, 50}, {4, 2}, {4, 2}, {3, 1}},
        {"border with autosize: copied one to one, the box grows by its border",
         true,
         true,
         {50, 50},
         {6, 4},
         {4, 2},
         {3, 1}},
        {"border without autosize: stretched to the outer size, then grown",
         true,
         false,
         {8, 4},
         {10, 6},
         {8, 4},
         {7, 3}},
        {"borderless without autosize: stretched to the box", false, false, {8, 4}, {8, 4}, {8, 4}, {7, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QLabel box;
        if (c.border) {
            box.setFrameShape(QFrame::Box);
            box.setLineWidth(1);
        }
        box.resize(c.outerBefore);
        CBitmap::PaintBitmap(bitmap, 4, 2, &box, c.autosize);
        EXPECT_EQ(box.size(), c.outerAfter);
        const QImage painted = box.pixmap().toImage();
        ASSERT_EQ(painted.size(), c.picture);
        EXPECT_EQ(painted.pixel(c.redAt), qRgb(200, 0, 0));
        EXPECT_EQ(painted.pixel(0, 0), qRgb(10, 20, 30));
    }

    QLabel box;
    box.resize(10, 10);
    CBitmap::PaintBitmap(QImage(), 4, 2, &box, true);
    EXPECT_TRUE(box.pixmap().isNull());
    EXPECT_EQ(box.size(), QSize(4, 2));
}
