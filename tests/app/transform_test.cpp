// clsTransForm on real widgets, its region files and errors, and MoveForm.
#include "frame/transform.h"

#include "apptesthelpers.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QWindow>

namespace {
// A 6 x 4 window whose picture is 8 x 5: key colour in the top-left corner pixel, in a run
// reaching past the client area on row 2, and everywhere outside the client area.
QImage windowPicture() {
    // Black is the key colour, passed to ShapeMe as 0. Filling all 8 x 5 pixels with it first
    // leaves columns 6 and 7 and row 4 as background.
    QImage picture(8, 5, QImage::Format_RGB32);
    picture.fill(Qt::black);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 6; ++x) picture.setPixel(x, y, qRgb(200, 10, 10));
    }
    picture.setPixel(0, 0, qRgb(0, 0, 0));
    for (int x = 3; x < 8; ++x) picture.setPixel(x, 2, qRgb(0, 0, 0));
    return picture;
}

// Each rectangle is left, top, right, bottom, the last two exclusive: {0, 2, 3, 3} is row 2 with
// pixels 0 to 2, cut off by the key run from x = 3. The order counts, since vectors compare
// element by element.
const std::vector<lw::RegionRect> expectedOutline = {{1, 0, 6, 1}, {0, 1, 6, 2}, {0, 2, 3, 3}, {0, 3, 6, 4}};

std::unique_ptr<QWidget> smallWindow() {
    auto window = std::make_unique<QWidget>(nullptr, Qt::FramelessWindowHint);
    window->resize(6, 4);
    return window;
}
} // namespace

TEST(TransForm, ShapesFromThePictureAndKeepsTheRegionFile) {
    lwtest::ProgramFolderFixture folder;
    const QString file = folder.file(QStringLiteral("FormShape.shp"));
    const QImage picture = windowPicture();
    auto window = smallWindow();
    lw::clsTransForm shaper;
    // The third argument asks for the region to be loaded; with false the picture is scanned and
    // the result written to the file.
    const QRegion computed = shaper.ShapeMe(window.get(), 0, false, file, &picture);
    EXPECT_TRUE(shaper.scanned());
    EXPECT_EQ(lw::fromQRegion(computed), expectedOutline);
    EXPECT_EQ(window->mask(), computed);
    const QByteArray bytes = lwtest::readAll(file);
    const auto block = lw::encodeRegionData(expectedOutline);
    // The file must hold exactly the encoded block, with no header or trailer around it.
    EXPECT_EQ(bytes, QByteArray(reinterpret_cast<const char*>(block.data()), qsizetype(block.size())));

    // Read back without looking at a pixel.
    auto second = smallWindow();
    lw::clsTransForm reader;
    const QImage blank(8, 5, QImage::Format_RGB32);
    // Shaper and window are both new, so the region can only have come from the file.
    EXPECT_EQ(reader.ShapeMe(second.get(), 0, true, file, &blank), computed);
    EXPECT_FALSE(reader.scanned());
}

TEST(TransForm, BadRegionFileIsRecomputedAndRewritten) {
    lwtest::ProgramFolderFixture folder;
    const QString file = folder.file(QStringLiteral("FormShape.shp"));
    // The file exists but holds no region, so the load falls back to a scan and no error reaches
    // the caller.
    ASSERT_TRUE(lwtest::writeAll(file, QByteArray("not a region")));
    const QImage picture = windowPicture();
    auto window = smallWindow();
    lw::clsTransForm shaper;
    EXPECT_EQ(lw::fromQRegion(shaper.ShapeMe(window.get(), 0, true, file, &picture)), expectedOutline);
    EXPECT_TRUE(shaper.scanned());
    EXPECT_EQ(lw::loadRegionFile(file), expectedOutline);
}

TEST(TransForm, LoadWithoutAFileNameComputesAndWritesNothing) {
    lwtest::ProgramFolderFixture folder;
    const QImage picture = windowPicture();
    auto window = smallWindow();
    lw::clsTransForm shaper;
    // Loading is asked for, but an empty name gives nothing to load, so the picture is scanned.
    EXPECT_EQ(lw::fromQRegion(shaper.ShapeMe(window.get(), 0, true, QString(), &picture)), expectedOutline);
    EXPECT_TRUE(QDir(folder.program()).entryList(QDir::Files).isEmpty());
}

TEST(TransForm, PictureBoxesUseTheirPicture) {
    QLabel label;
    label.resize(6, 4);
    label.setPixmap(QPixmap::fromImage(windowPicture()));
    lw::clsTransForm shaper;
    // No picture is passed, so the outline has to come from the pixmap set on the label.
    EXPECT_EQ(lw::fromQRegion(shaper.ShapeMe(&label, 0)), expectedOutline);
}

TEST(TransForm, OtherTargetsRaise2512) {
    QLineEdit text;
    lw::clsTransForm shaper;
    try {
        shaper.ShapeMe(&text, 0);
        // FAIL returns from the test at once, so without an exception the checks after the catch
        // are not reached either.
        FAIL() << "no error";
    } catch (const lw::TransFormError& error) {
        // -2147221504 is 0x80040000 read as a signed 32-bit number, the base the last two checks
        // of this test use too; the sum is -2147218992.
        EXPECT_EQ(error.number(), -2147221504 + 2512);
        EXPECT_EQ(error.source(), QStringLiteral("TransForm"));
        EXPECT_EQ(error.description(),
                  QStringLiteral("Must pass in the name of a Form, PictureBox, CommandButton, CheckBox or "
                                 "OptionButton.  TransForm ShapeMe method failed."));
    }
    EXPECT_EQ(QString::fromLatin1(lw::transform::textRegionData),
              QStringLiteral("Unable to get region data in SaveRegionDataToFile"));
    EXPECT_EQ(QString::fromLatin1(lw::transform::textRegionSize),
              QStringLiteral("Unable to determine size of region in SaveRegionDataToFile"));
    EXPECT_EQ(lw::transform::errRegionData, qint32(0x80040000u + 2513));
    EXPECT_EQ(lw::transform::errRegionSize, qint32(0x80040000u + 2514));
}

TEST(TransForm, ButtonsAreShapedInsideTheirBorder) {
    QPushButton button(QStringLiteral("caption"));
    button.resize(10, 8);
    QImage picture(10, 8, QImage::Format_RGB32);
    picture.fill(qRgb(90, 90, 90));
    lw::clsTransForm shaper;
    // No pixel has the key colour, so only the border is cut: 2 pixels on each side of 10 x 8
    // leave 2 to 8 across and 2 to 6 down.
    EXPECT_EQ(lw::fromQRegion(shaper.ShapeMe(&button, 0, false, QString(), &picture)),
              (std::vector<lw::RegionRect>{{2, 2, 8, 6}}));
    // Shaping a button also clears its caption.
    EXPECT_TRUE(button.text().isEmpty());
}

TEST(MoveForm, TheWindowFollowsTheMouseUntilRelease) {
    QWidget window(nullptr, Qt::FramelessWindowHint);
    window.setGeometry(100, 100, 50, 40);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Read once the window is exposed, and compared relatively below, so the test holds even if
    // the window was placed elsewhere than asked.
    const QPoint start = window.pos();
    bool done = false;
    // The call returns with the drag still running; the callback fires on the release. The last
    // argument is the global point the drag is measured from.
    lw::MoveForm(
        &window, [&] { done = true; }, window.mapToGlobal(QPoint(10, 10)));
    QMouseEvent move(QEvent::MouseMove, QPointF(40, 30), window.mapToGlobal(QPointF(40, 30)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &move);
    EXPECT_FALSE(done);
    // The pointer went from (10, 10) to (40, 30) in the window, hence 30 across and 20 down.
    EXPECT_EQ(window.pos(), start + QPoint(30, 20));
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(40, 30), window.mapToGlobal(QPointF(40, 30)),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &release);
    EXPECT_TRUE(done);
    // Taken after the release, so the check below covers only what the later move does.
    const QPoint after = window.pos();
    QMouseEvent later(QEvent::MouseMove, QPointF(5, 5), window.mapToGlobal(QPointF(5, 5)), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &later);
    EXPECT_EQ(window.pos(), after);
}

namespace {
// A borderless window that a press of any button drags, the way the shaped windows do.
class DraggedWindow : public QWidget {
public:
    DraggedWindow() : QWidget(nullptr, Qt::FramelessWindowHint) {}
    // Counts ended drags, not presses, as MoveForm runs the callback at the end.
    int drags = 0;

protected:
    void mousePressEvent(QMouseEvent* event) override {
        lw::MoveForm(
            this, [this] { ++drags; }, event->globalPosition().toPoint());
    }
};
} // namespace

// Each drag ends on the release of the button that began it, and leaves nothing that would move
// the window afterwards.
TEST(MoveForm, EndsOnTheReleaseOfTheButtonThatBeganIt) {
    for (const Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
        DraggedWindow window;
        window.setGeometry(100, 100, 60, 40);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // The native window exists only once the widget has been shown, so the handle is fetched
        // after that.
        QWindow* handle = window.windowHandle();
        QTest::mousePress(handle, button, {}, QPoint(10, 10));
        QTest::mouseMove(handle, QPoint(40, 30));
        // The press is at global (110, 110) and the move at (140, 130), so the window goes from
        // (100, 100) to (130, 120).
        EXPECT_EQ(window.pos(), QPoint(130, 120)) << button;
        // Positions are local to the window, which has moved: (10, 10) is now global (140, 130),
        // where the pointer already is, so the release adds no movement.
        QTest::mouseRelease(handle, button, {}, QPoint(10, 10));
        EXPECT_EQ(window.drags, 1) << button;
        // A drag still alive would carry the window on by (20, 20) here.
        QTest::mouseMove(handle, QPoint(30, 30));
        EXPECT_EQ(window.pos(), QPoint(130, 120)) << button;
        // The next left drag is a drag of its own.
        QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(10, 10));
        // Five pixels right of the new press, so x goes from 130 to 135.
        QTest::mouseMove(handle, QPoint(15, 10));
        QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(10, 10));
        EXPECT_EQ(window.pos(), QPoint(135, 120)) << button;
        EXPECT_EQ(window.drags, 2) << button;
    }
}
