// Two programs on one game folder: their kit jobs share the working files of the program folder,
// so one waits for the other's end and each puts the kit it was asked for in place.
#include "jobtesthelpers.h"
#include "kittextureimages.h"

#include <QElapsedTimer>
#include <QImage>
#include <QThread>

#include <gtest/gtest.h>

namespace {

class TwoPrograms : public lwtest::DemoGameJobTest {
protected:
    QString plainBitmap(const QString& name, QColor colour) {
        const QString path = scratch_.filePath(name);
        QImage image(512, 256, QImage::Format_RGB32);
        image.fill(colour);
        image.save(path, "BMP");
        return path;
    }
    QImage homeKit(int team) {
        const QString out = scratch_.filePath(QStringLiteral("kit.out"));
        QFile::remove(out);
        QProcess::execute(QStringLiteral(NARDEX1_EXE), {QStringLiteral("/e"), file(QStringLiteral("zdata_04.big")),
                                                        kitPrefix + QStringLiteral("0_0_%1.fsh").arg(team), out});
        return lwtest::decodeKit(readAll(out));
    }
    QTemporaryDir scratch_;
};

// The first job pauses after the texture tool, with camiseta.dds holding its kit, while the second
// one starts: the second waits, and neither takes the other's texture.
TEST_F(TwoPrograms, TwoKitJobsStartedTogetherEachMakeTheirOwnKit) {
    const QString paused = scratch_.filePath(QStringLiteral("paused"));
    QProcess first;
    first.start(QStringLiteral(KITJOB_EXE),
                {program(), QStringLiteral("1"), plainBitmap(QStringLiteral("red.bmp"), QColor(220, 20, 20)),
                 QStringLiteral("1500"), paused});
    QElapsedTimer clock;
    clock.start();
    while (!QFile::exists(paused) && clock.elapsed() < 30000) QThread::msleep(10);
    ASSERT_TRUE(QFile::exists(paused));
    QProcess second;
    second.start(QStringLiteral(KITJOB_EXE),
                 {program(), QStringLiteral("12"), plainBitmap(QStringLiteral("blue.bmp"), QColor(20, 20, 220)),
                  QStringLiteral("0")});
    for (QProcess* job : {&first, &second}) {
        ASSERT_TRUE(job->waitForFinished(60000));
        // The tools' lines come first; the job's message is the last.
        const QString said = QString::fromLocal8Bit(job->readAllStandardOutput()).trimmed();
        EXPECT_EQ(job->exitCode(), 0) << said.toStdString();
        EXPECT_TRUE(said.endsWith(QStringLiteral("\nKit Ready! Enjoy!"))) << said.toStdString();
    }
    const QImage red = homeKit(1);
    const QImage blue = homeKit(12);
    ASSERT_FALSE(red.isNull());
    ASSERT_FALSE(blue.isNull());
    const QColor one = red.pixelColor(100, 100);
    const QColor twelve = blue.pixelColor(100, 100);
    EXPECT_GT(one.red(), 150) << "team 1's kit is not the red one";
    EXPECT_LT(one.blue(), 80) << "team 1's kit is not the red one";
    EXPECT_GT(twelve.blue(), 150) << "team 12's kit is not the blue one";
    EXPECT_LT(twelve.red(), 80) << "team 12's kit is not the blue one";
}

} // namespace
