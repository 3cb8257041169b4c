// The shaped windows' base: its picture and outline, and the close it puts off while one of its
// procedures waits.
#include "frame/shapedwindow.h"

#include "apptesthelpers.h"
#include "frame/launcher.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPainter>

namespace {

// A 6 x 4 window on a red picture whose top-left pixel and the right part of row 2 are the key
// colour.
QPixmap windowPicture() {
    QImage picture(6, 4, QImage::Format_RGB32);
    picture.fill(qRgb(200, 10, 10));
    picture.setPixel(0, 0, qRgb(0, 0, 0));
    for (int x = 3; x < 6; ++x) picture.setPixel(x, 2, qRgb(0, 0, 0));
    return QPixmap::fromImage(picture);
}

const std::vector<lw::RegionRect> expectedOutline = {{1, 0, 6, 1}, {0, 1, 6, 2}, {0, 2, 3, 3}, {0, 3, 6, 4}};

class SmallWindow : public lw::ShapedWindow {
public:
    SmallWindow() {
        setFixedSize(6, 4);
        setPicture(windowPicture());
    }
    using ShapedWindow::shapeWindow;
    QStringList calls; // the hooks run, in order

protected:
    void paintOver(QPainter& painter) override {
        calls.append(QStringLiteral("paint"));
        painter.fillRect(QRect(5, 3, 1, 1), Qt::blue);
    }
    void closeRequested() override { calls.append(QStringLiteral("requested")); }
    void closeDeferred() override { calls.append(QStringLiteral("deferred")); }
};

} // namespace

TEST(ShapedWindow, ShapesFromItsPictureOnceThenFromItsRegionFile) {
    lwtest::ProgramFolderFixture folder;
    SmallWindow first;
    first.shapeWindow(QStringLiteral("\\FormShapeTest.shp"));
    EXPECT_TRUE(first.shapedFromPicture());
    EXPECT_EQ(lw::fromQRegion(first.mask()), expectedOutline);
    EXPECT_EQ(lw::loadRegionFile(folder.file(QStringLiteral("FormShapeTest.shp"))), expectedOutline);

    SmallWindow second;
    second.shapeWindow(QStringLiteral("\\FormShapeTest.shp"));
    EXPECT_FALSE(second.shapedFromPicture());
    EXPECT_EQ(second.mask(), first.mask());
}

TEST(ShapedWindow, PaintsItsPictureThenWhatTheWindowAdds) {
    lwtest::ProgramFolderFixture folder;
    SmallWindow window;
    const QImage shown = window.grab().toImage();
    EXPECT_EQ(shown.pixel(1, 1), qRgb(200, 10, 10));
    EXPECT_EQ(shown.pixel(5, 3), qRgb(0, 0, 255));
    EXPECT_EQ(window.calls, QStringList({QStringLiteral("paint")}));
}

TEST(ShapedWindow, CloseWhileAProcedureWaitsIsPutOffUntilItHasReturned) {
    lwtest::ProgramFolderFixture folder;
    SmallWindow window;
    window.show();
    {
        lw::ProcedureGuard guard(&window);
        EXPECT_FALSE(window.close());
        EXPECT_TRUE(window.isVisible());
        EXPECT_EQ(window.calls, QStringList({QStringLiteral("requested"), QStringLiteral("deferred")}));
    }
    QCoreApplication::processEvents();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.calls,
              QStringList({QStringLiteral("requested"), QStringLiteral("deferred"), QStringLiteral("requested")}));
}
