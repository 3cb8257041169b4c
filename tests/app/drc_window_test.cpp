// The renderer stand-in's window under a real X server (Xvfb started for the test): started on a
// demo game as the preview starts it, its window read back from the server. The whole kit
// texture shows at its own proportions, centred, with black bars where the window's shape differs.
#include "apptesthelpers.h"
#include "gameformats/fshlayout.h"
#include "gameformats/kitnames.h"
#include "kittextureimages.h"
#include "virtualdisplay.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>
#include <thread>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

struct Case {
    int width, height;
    int view; // written into the view script
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.width << "x" << c.height << " view " << c.view;
}

// The contents of the first viewable top-level window of the given size, once something is drawn
// in its middle; null when none shows within ten seconds.
QImage grabWindow(Display* display, int width, int height) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 10000) {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count);
        for (unsigned int i = 0; i < count; ++i) {
            XWindowAttributes attributes;
            if (!XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable ||
                attributes.width != width || attributes.height != height)
                continue;
            XImage* shot = XGetImage(display, children[i], 0, 0, width, height, AllPlanes, ZPixmap);
            if (!shot) continue;
            QImage image(width, height, QImage::Format_RGB32);
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) {
                    const unsigned long pixel = XGetPixel(shot, x, y);
                    image.setPixel(x, y, qRgb(int(pixel >> 16) & 0xFF, int(pixel >> 8) & 0xFF, int(pixel) & 0xFF));
                }
            XDestroyImage(shot);
            if (qGray(image.pixel(width / 2, height / 2)) > 0) {
                XFree(children);
                return image;
            }
        }
        if (children) XFree(children);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return {};
}

// Mean difference of the two pictures' channels, both reduced to 64 x 32.
double difference(const QImage& a, const QImage& b) {
    const QImage x = a.scaled(64, 32, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage y = b.scaled(64, 32, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    double sum = 0;
    for (int j = 0; j < 32; ++j)
        for (int i = 0; i < 64; ++i) {
            const QRgb p = x.pixel(i, j), q = y.pixel(i, j);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    return sum / (64 * 32 * 3);
}

class RendererWindow : public testing::TestWithParam<Case> {};

TEST_P(RendererWindow, ShowsTheWholeKitAtItsOwnProportionsBetweenBars) {
    const Case& c = GetParam();
    lwtest::VirtualDisplay server(QStringLiteral("1280x1024x24"));
    if (!server.installed()) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_FALSE(server.name().isEmpty()) << "Xvfb did not start";

    QTemporaryDir root;
    QProcess demo;
    demo.start(QStringLiteral(DEMOGAME_EXE), {root.path(), QStringLiteral("--archive-mib"), QStringLiteral("0")});
    ASSERT_TRUE(demo.waitForFinished(120000));
    ASSERT_EQ(demo.exitCode(), 0);
    const QString program = QString::fromLocal8Bit(demo.readAllStandardOutput()).trimmed();
    const QString script = program + QStringLiteral("/cmn/be/drcscr.bin");
    QByteArray views = lwtest::readAll(script);
    ASSERT_GT(views.size(), 5076);
    views[5056] = views[5076] = char(c.view);
    ASSERT_TRUE(lwtest::writeAll(script, views));
    // Dunmere City's home kit, a normal kit of 512 x 256 in zdata_04.big.
    const QString texture = QString::fromStdString(kittools::kitTextureName(0, 12));
    const QString extracted = root.filePath(QStringLiteral("kit.fsh"));
    QProcess::execute(QStringLiteral(NARDEX1_EXE),
                      {QStringLiteral("/e"), program + QStringLiteral("/zdata_04.big"), texture, extracted});
    const QImage kit = lwtest::decodeKit(lwtest::readAll(extracted));
    ASSERT_EQ(kit.size(), QSize(512, 256));

    QProcess drc;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(server.name()));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    drc.setProcessEnvironment(environment);
    drc.setWorkingDirectory(QDir(program).absoluteFilePath(QStringLiteral("..")));
    drc.start(QStringLiteral(DRC_EXE),
              {QStringLiteral("windowed"), QStringLiteral("RESOLUTION=%1x%2x32").arg(c.width).arg(c.height),
               QStringLiteral("home_team=12"), QStringLiteral("away_team=12"), QStringLiteral("Home_kit=0")});
    ASSERT_TRUE(drc.waitForStarted());
    const std::unique_ptr<Display, int (*)(Display*)> display(XOpenDisplay(server.name().constData()), XCloseDisplay);
    ASSERT_TRUE(display);
    const QImage shown = grabWindow(display.get(), c.width, c.height);
    drc.terminate();
    drc.waitForFinished(20000);
    ASSERT_FALSE(shown.isNull()) << "no window of " << c.width << "x" << c.height << " was drawn";

    // Where the kit lies: as large as fits, centred, 2:1 like the texture.
    const QSize size = kit.size().scaled(c.width, c.height, Qt::KeepAspectRatio);
    const QRect place(QPoint((c.width - size.width()) / 2, (c.height - size.height()) / 2), size);
    EXPECT_TRUE(place.width() == c.width || place.height() == c.height);
    int barPixels = 0, notBlack = 0;
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) {
            if (place.contains(x, y)) continue;
            ++barPixels;
            if (shown.pixel(x, y) != qRgb(0, 0, 0)) ++notBlack;
        }
    EXPECT_EQ(notBlack, 0) << "of " << barPixels << " pixels of the bars";
    EXPECT_LT(difference(shown.copy(place), kit), 6.0);
}

INSTANTIATE_TEST_SUITE_P(Preview, RendererWindow,
                         testing::Values(Case{640, 480, 143}, Case{1000, 300, 159}, Case{400, 600, 145},
                                         Case{512, 256, 144}));

} // namespace
