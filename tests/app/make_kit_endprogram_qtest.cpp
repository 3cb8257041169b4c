// "End Program" clicked while MAKE A KIT uploads the kit: the upload runs to its end, no rebuild
// follows, nothing more is shown, and the program's main loop ends once the tool has exited. A
// program of its own, because it ends its application.
#include "frame/launcher.h"
#include "makekittesthelpers.h"
#include "otherkitjob.h"
#include "workshop/busy_notice.h"

#include <QLabel>

#include <QApplication>

using namespace lw;

class MakeKitEndProgram : public QObject, public lwtest::MakeKitGame {
    Q_OBJECT
private slots:
    void init() { setUpGame(); }
    void cleanup() { tearDownGame(); }

    void endsAfterTheRunningUpload() {
        auto form = start();
        choose(*form, 12, 0);               // Dunmere City's home kit, in zdata_04.big
        QVERIFY(form->Check3->isChecked()); // "Force rebuild": a rebuild would follow the upload
        pickBitmap(*form, bitmap(512, 256));
        const QString texture = lwtest::kitPrefix + QStringLiteral("0_0_12.fsh");
        const QByteArray oldKit = entry(QStringLiteral("zdata_04.big"), texture);
        QVERIFY(mark(QStringLiteral("hold-insert")));

        // While the upload is held, End Program is clicked; then the upload may go on.
        bool clicked = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (clicked || !QFile::exists(file(QStringLiteral("held-insert")))) return;
            clicked = true;
            QTest::mouseClick(form->Command26, Qt::LeftButton);
            QFile::remove(file(QStringLiteral("hold-insert")));
        });
        poll.start(10);
        QTimer::singleShot(0, [&] { QTest::mouseClick(form->Command30, Qt::LeftButton); });
        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        watchdog.start(60000);
        QCOMPARE(QCoreApplication::exec(), 0);
        poll.stop();

        QVERIFY(clicked);
        QVERIFY(quitPending());
        QCOMPARE(toolLog(),
                 QStringList({"nardex1 /e zdata_04.big " + texture + " " + texture, "patcher -file camiseta.bmp -dxt1",
                              "nardex1 /i zdata_04.big " + texture + " " + texture + " /c"}));
        const QByteArray newKit = entry(QStringLiteral("zdata_04.big"), texture); // the upload was not cut short
        QCOMPARE(newKit.size(), 87873);
        QVERIFY(newKit != oldKit);
        QCOMPARE(dialogs_.messages(), QStringList({"Are you sure you want to make this kit?"}));
        QCOMPARE(leftTemporaries(), QStringList());
    }

    // While MAKE A KIT waits for another program's kit job, End Program ends the wait at once: no
    // tool runs and nothing more is shown.
    void endsTheWaitForAnotherProgramsKitJob() {
        auto form = start();
        choose(*form, 12, 0);
        pickBitmap(*form, bitmap(512, 256));
        const QMap<QString, QByteArray> before = gameFiles();
        lwtest::OtherKitJob other(60);
        QVERIFY(lwtest::OtherKitJob::held());

        bool clicked = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* notice = form->findChild<Form7*>();
            if (clicked || !notice || !notice->Label1->text().startsWith(QStringLiteral("Waiting for"))) return;
            clicked = true;
            QTest::mouseClick(form->Command26, Qt::LeftButton);
        });
        poll.start(10);
        QTimer::singleShot(0, [&] { QTest::mouseClick(form->Command30, Qt::LeftButton); });
        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        watchdog.start(20000); // well within the 30 s the wait would take
        QCOMPARE(QCoreApplication::exec(), 0);
        poll.stop();

        QVERIFY(clicked);
        QVERIFY(quitPending());
        QCOMPARE(toolLog(), QStringList());
        QCOMPARE(dialogs_.messages(), QStringList());
        QCOMPARE(lwtest::changed(before, gameFiles()), QStringList());
    }
};

QTEST_MAIN(MakeKitEndProgram)
#include "make_kit_endprogram_qtest.moc"
