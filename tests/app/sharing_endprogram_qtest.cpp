// "End Program" during an upload: the file being sent finishes, no further file is started, the
// run shows nothing more, and the program's main loop ends once the transfer's wait has
// returned. A program of its own, because it ends its application.
#include "core/folders.h"
#include "core/settingsstore.h"
#include "core/sharingrules.h"
#include "frame/dialogs.h"
#include "frame/launcher.h"
#include "scriptedftp.h"
#include "sharing/sharing_window.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace lw;

class SharingEndProgram : public QObject {
    Q_OBJECT
private slots:
    void endsAfterTheFileBeingSent() {
        QTemporaryDir root;
        const QString kits = root.filePath(QStringLiteral("kits"));
        QDir().mkpath(kits);
        for (const char* name : {"a.zip", "b.zip"}) {
            QFile file(kits + QLatin1Char('/') + QLatin1String(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("zip");
        }
        setProgramFolder(root.path());
        SettingsStore store(root.filePath(QStringLiteral("config")));
        setSettingsStore(&store);
        store.SaveSetting(QStringLiteral("Loomwright Sharing"), QStringLiteral("FTP"), QStringLiteral("Password"),
                          QStringLiteral("secret"));
        store.SaveSetting(QStringLiteral("Loomwright DEMO 2004"), QStringLiteral("FTP"), QStringLiteral("DIRPATH"),
                          kits);
        ScriptedDialogs dialogs;
        setDialogs(&dialogs);

        auto transport = std::make_unique<lwtest::ScriptedFtp>();
        lwtest::ScriptedFtp* ftp = transport.get();
        const QDateTime now(QDate(2026, 5, 1), QTime(12, 0), Qt::UTC);
        frmFTP window(nullptr, std::move(transport), [now] { return now; });
        for (const QString& name : {QStringLiteral("a.zip"), QStringLiteral("b.zip")}) {
            QListWidgetItem* item = window.filLocalFile->findItems(name, Qt::MatchExactly)[0];
            QTest::mouseClick(window.filLocalFile->viewport(), Qt::LeftButton, {},
                              window.filLocalFile->visualItemRect(item).center());
        }
        ftp->holdVerb = QStringLiteral("PUT");
        bool released = false;
        ftp->onHold = [&] {
            quitWhenIdle(); // "End Program" while the first file is on its way
            QTimer::singleShot(100, [&] {
                released = true;
                ftp->release();
            });
        };
        QTimer::singleShot(0, [&] { QTest::mouseClick(window.Command1, Qt::LeftButton); });
        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        watchdog.start(10000);
        QCOMPARE(QCoreApplication::exec(), 0);
        QVERIFY(released); // the main loop waited for the transfer
        QCOMPARE(ftp->commands, (QStringList{QStringLiteral("DIR"),
                                             QStringLiteral("PUT \"") + kits + QStringLiteral("/a.zip\" \"a.zip\"")}));
        QVERIFY(!dialogs.messages().contains(QStringLiteral("Files Uploaded")));
        QCOMPARE(store.GetSetting(QStringLiteral("NOSE"), QStringLiteral("YQUE"), QStringLiteral("MITE")),
                 sharing::uploadTimeText(now));
        setDialogs(nullptr);
        setSettingsStore(nullptr);
    }
};

QTEST_MAIN(SharingEndProgram)
#include "sharing_endprogram_qtest.moc"
