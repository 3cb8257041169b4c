// Two programs on one game folder: their kit jobs share the working files of the program folder,
// so one waits for the other's end and each puts the kit it was asked for in place.
#include "jobtesthelpers.h"
#include "kittextureimages.h"
#include "minikittesthelpers.h"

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
    // Starts `job` and returns once it has begun its pause, then starts `second`; both must do
    // their work and say so last.
    void runTogether(const QStringList& job, const QStringList& second, const QString& done) {
        const QString paused = scratch_.filePath(QStringLiteral("paused"));
        QFile::remove(paused);
        QProcess first;
        first.start(QStringLiteral(KITJOB_EXE), job + QStringList{paused});
        QElapsedTimer clock;
        clock.start();
        while (!QFile::exists(paused) && clock.elapsed() < 30000) QThread::msleep(10);
        ASSERT_TRUE(QFile::exists(paused));
        QProcess other;
        other.start(QStringLiteral(KITJOB_EXE), second);
        for (QProcess* run : {&first, &other}) {
            ASSERT_TRUE(run->waitForFinished(60000));
            // The tools' lines come first; the job's message is the last.
            const QString said = QString::fromLocal8Bit(run->readAllStandardOutput()).trimmed();
            EXPECT_EQ(run->exitCode(), 0) << said.toStdString();
            EXPECT_TRUE(said.endsWith(QLatin1Char('\n') + done)) << said.toStdString();
        }
    }
    QTemporaryDir scratch_;
};

// The first job pauses after the texture tool, with camiseta.dds holding its kit, while the second
// one starts: the second waits, and neither takes the other's texture.
TEST_F(TwoPrograms, TwoKitJobsStartedTogetherEachMakeTheirOwnKit) {
    runTogether({QStringLiteral("kit"), program(), QStringLiteral("1"),
                 plainBitmap(QStringLiteral("red.bmp"), QColor(220, 20, 20)), QStringLiteral("1500")},
                {QStringLiteral("kit"), program(), QStringLiteral("12"),
                 plainBitmap(QStringLiteral("blue.bmp"), QColor(20, 20, 220)), QStringLiteral("0")},
                QStringLiteral("Kit Ready! Enjoy!"));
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

// Two minikit imports: the first pauses after its first picture was written out while the second
// starts; both put their picture into their own team's pack.
TEST_F(TwoPrograms, TwoMinikitImportsStartedTogetherEachPutTheirOwnPicture) {
    const QString minikitProgram = scratch_.filePath(QStringLiteral("minikit data"));
    lwtest::installMinikitFiles(minikitProgram);
    const auto picture = [&](const QString& name, QColor colour) {
        const QString path = scratch_.filePath(name);
        QImage image(128, 256, QImage::Format_RGB32);
        image.fill(colour);
        image.save(path, "BMP");
        return path;
    };
    runTogether({QStringLiteral("minikit"), minikitProgram, QStringLiteral("5"),
                 picture(QStringLiteral("red.bmp"), QColor(255, 0, 0)), QStringLiteral("1500")},
                {QStringLiteral("minikit"), minikitProgram, QStringLiteral("7"),
                 picture(QStringLiteral("blue.bmp"), QColor(0, 0, 255)), QStringLiteral("0")},
                QStringLiteral("Minikit Imported!"));
    const QString kitsBig = minikitProgram + QStringLiteral("/gui/kits/kits.big");
    QImage allRed(128, 256, QImage::Format_RGB32);
    allRed.fill(QColor(255, 0, 0));
    QImage allBlue = allRed;
    allBlue.fill(QColor(0, 0, 255));
    EXPECT_EQ(lwtest::collectionPicture(lwtest::teamPictures(kitsBig, 5), "1   "), allRed);
    EXPECT_EQ(lwtest::collectionPicture(lwtest::teamPictures(kitsBig, 7), "1   "), allBlue);
}

} // namespace
