// "End Program" while a tool runs: the tool is not killed, the job is told to take no further
// step, and the program's main loop ends once the wait has returned. A program of its own,
// because it ends its application.
#include "frame/launcher.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

class EndProgram : public QObject {
    Q_OBJECT
private slots:
    void endsAfterTheRunningTool() {
        QTemporaryDir dir;
        const QString marker = dir.filePath(QStringLiteral("marker"));
        lw::RunResult result;
        bool stepAfterRun = false;
        QTimer::singleShot(0, [&] {
            QTimer::singleShot(100, [] { lw::quitWhenIdle(); });
            result = lw::ejecutar(QStringLiteral(SLEEPER_EXE), {QStringLiteral("400"), marker}, dir.path());
            if (!result.quitting) stepAfterRun = true;
        });
        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        watchdog.start(10000);
        QCOMPARE(QCoreApplication::exec(), 0);
        QVERIFY(QFile::exists(marker));
        QVERIFY(result.quitting);
        QVERIFY(result.succeeded());
        QVERIFY(!stepAfterRun);
        QVERIFY(lw::quitPending());
    }
};

QTEST_MAIN(EndProgram)
#include "endprogram_qtest.moc"
