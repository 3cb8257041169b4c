// "End Program" during a slow upload: the transfer is cancelled at once, what it had sent is
// removed from the server, no further file is started, the run shows nothing more, and the
// program's main loop ends. A program of its own, because it ends its application.
#include "core/folders.h"
#include "core/settingsstore.h"
#include "core/sharingrules.h"
#include "frame/dialogs.h"
#include "frame/launcher.h"
#include "localservers.h"
#include "sharing/sharing_window.h"
#include "windowfixture.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace lw;

class SharingEndProgram : public QObject, public lwtest::WindowFixture {
    Q_OBJECT
private slots:
    void init() { setUpWindows(); }
    void cleanup() { tearDownWindows(); }

    void cancelsTheUploadAtOnce() {
        QTemporaryDir remote;
        // 600000 bytes at 40000 a second: fifteen seconds, were the upload left to run.
        lwtest::LocalServer server(
            QStringLiteral("ftp_server.py"),
            {QStringLiteral("--root"), remote.path(), QStringLiteral("--throttle"), QStringLiteral("40000")});
        QVERIFY(server.port() > 0);
        const QString kits = root(QStringLiteral("kits"));
        QDir().mkpath(kits);
        for (const char* name : {"a.zip", "b.zip"}) {
            QFile file(kits + QLatin1Char('/') + QLatin1String(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(600000, 'z'));
        }
        SettingsStore& store = *store_;
        const QString sharing = QStringLiteral("Loomwright Sharing");
        store.saveSetting(sharing, QStringLiteral("FTP"), QStringLiteral("Server"), server.host());
        store.saveSetting(sharing, QStringLiteral("FTP"), QStringLiteral("UserName"), QStringLiteral("loomwright"));
        store.saveSetting(sharing, QStringLiteral("FTP"), QStringLiteral("Password"), QStringLiteral("secret"));
        store.saveSetting(sharing, QStringLiteral("FTP"), QStringLiteral("TLS"), QStringLiteral("off"));
        store.saveSetting(sharing, QStringLiteral("FTP"), QStringLiteral("RequestTimeout"), QStringLiteral("10"));
        store.saveSetting(QStringLiteral("Loomwright DEMO 2004"), QStringLiteral("FTP"), QStringLiteral("DIRPATH"),
                          kits);
        const ScriptedDialogs& dialogs = dialogs_;

        const QDateTime now(QDate(2026, 5, 1), QTime(12, 0), Qt::UTC);
        auto* window = new frmFTP(nullptr, nullptr, [now] { return now; });
        for (const QString& name : {QStringLiteral("a.zip"), QStringLiteral("b.zip")}) {
            QListWidgetItem* item = window->filLocalFile->findItems(name, Qt::MatchExactly)[0];
            QTest::mouseClick(window->filLocalFile->viewport(), Qt::LeftButton, {},
                              window->filLocalFile->visualItemRect(item).center());
        }
        QElapsedTimer clock;
        QObject::connect(window->ITC, &FtpTransport::StateChanged, [&](int state) {
            // "End Program" a moment after the first file's bytes have started.
            if (state == ftpstate::sending && !clock.isValid()) {
                QTimer::singleShot(500, [&] {
                    clock.start();
                    quitWhenIdle();
                });
            }
        });
        QTimer::singleShot(0, [&] { QTest::mouseClick(window->Command1, Qt::LeftButton); });
        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        watchdog.start(30000);
        QCOMPARE(QCoreApplication::exec(), 0);
        QVERIFY(clock.isValid());
        QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
        // The program's end takes the window and its transfer with it.
        delete window;
        QCOMPARE(QDir(remote.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
        QVERIFY(!dialogs.messages().contains(QStringLiteral("Files Uploaded")));
        QCOMPARE(store.getSetting(QStringLiteral("NOSE"), QStringLiteral("YQUE"), QStringLiteral("MITE")), QString());
    }
};

QTEST_MAIN(SharingEndProgram)
#include "sharing_endprogram_qtest.moc"
