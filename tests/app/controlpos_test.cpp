// Form_ControlPos: the anchoring modes, rounding, fonts and the zero-size window.
#include "frame/controlpos.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

namespace {
void resizeShown(QWidget& window, int width, int height) {
    window.resize(width, height);
    QTest::qWait(0);
}
} // namespace

TEST(ControlPos, ModesPlaceEachEdge) {
    struct Case {
        const char* what;
        int left, top, width, height;
        QRect expected; // after the window grows from 200 x 100 to 301 x 150
    };
    const std::vector<Case> cases = {
        {"mode 0 keeps everything", 0, 0, 0, 0, QRect(20, 10, 40, 30)},
        {"mode 1 keeps the distance to right and bottom", 1, 1, 0, 0, QRect(121, 60, 40, 30)},
        {"mode 1 on the size stretches", 0, 0, 1, 1, QRect(20, 10, 141, 80)},
        {"mode 2 scales", 2, 2, 2, 2, QRect(30, 15, 60, 45)},
        {"mode 3 moves by half the change, halves to even", 3, 3, 3, 3, QRect(70, 35, 90, 55)},
        {"unknown mode keeps", 7, -1, 9, 4, QRect(20, 10, 40, 30)},
    };
    for (const Case& c : cases) {
        QWidget window;
        window.resize(200, 100);
        QLabel control(&window);
        control.setGeometry(20, 10, 40, 30);
        window.show();
        lw::Form_ControlPos anchors;
        anchors.Init(&window);
        anchors.Add(&control, c.left, c.top, c.width, c.height);
        resizeShown(window, 301, 150);
        EXPECT_EQ(control.geometry(), c.expected) << c.what;
        // Back to the first size: no drift.
        resizeShown(window, 200, 100);
        EXPECT_EQ(control.geometry(), QRect(20, 10, 40, 30)) << c.what;
    }
}

TEST(ControlPos, FontsScaleWithTheHeightOnlyWhenTheHeightMoves) {
    QWidget window;
    window.resize(100, 100);
    QLabel proportional(&window);
    QLabel fixedHeight(&window);
    QFont font = proportional.font();
    font.setPointSizeF(10);
    proportional.setFont(font);
    fixedHeight.setFont(font);
    lw::Form_ControlPos anchors;
    anchors.Init(&window);
    anchors.AddProportional(&proportional);
    anchors.Add(&fixedHeight, 2, 2, 2, 0, true);
    window.show();
    resizeShown(window, 100, 150);
    EXPECT_DOUBLE_EQ(proportional.font().pointSizeF(), 15.0);
    EXPECT_DOUBLE_EQ(fixedHeight.font().pointSizeF(), 10.0);
}

TEST(ControlPos, ZeroSizeAtInitScalesByOne) {
    QWidget window;
    window.setMinimumSize(0, 0);
    window.resize(0, 0);
    QLabel control(&window);
    control.setGeometry(5, 6, 7, 8);
    ASSERT_EQ(window.size(), QSize(0, 0));
    lw::Form_ControlPos anchors;
    anchors.Init(&window);
    anchors.AddProportional(&control);
    window.show();
    resizeShown(window, 50, 40);
    ASSERT_EQ(window.size(), QSize(50, 40));
    EXPECT_EQ(control.geometry(), QRect(5, 6, 7, 8));
}

TEST(ControlPos, AddBeforeInitRegistersNothing) {
    QWidget window;
    window.resize(100, 100);
    QLabel control(&window);
    control.setGeometry(1, 2, 3, 4);
    lw::Form_ControlPos anchors;
    anchors.Add(&control, 1, 1, 1, 1);
    anchors.Init(&window);
    window.show();
    resizeShown(window, 200, 200);
    EXPECT_EQ(control.geometry(), QRect(1, 2, 3, 4));
}
