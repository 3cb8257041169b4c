// The "Send Your Kits" window driven as the user drives it: a scripted FTP transport for the
// remote commands and their refusals, real local FTP and SMTP servers for upload and e-mail,
// and a local web server for the page tab.
#include "core/folders.h"
#include "core/regionfile.h"
#include "core/settingsstore.h"
#include "core/sharingrules.h"
#include "frame/dialogs.h"
#include "frame/formcontrols.h"
#include "frame/transform.h"
#include "localservers.h"
#include "scriptedftp.h"
#include "sharing/page_engine.h"
#include "sharing/sharing_settings.h"
#include "sharing/sharing_window.h"
#include "windowfixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFontMetrics>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebEngineView>

#include <memory>

#include <unistd.h>

using namespace lw;
using lwtest::LocalServer;
using lwtest::ScriptedFtp;

namespace {

void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// A file of `size` bytes that takes no room on disk.
void sparseFile(const QString& path, qint64 size) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QVERIFY(file.resize(size));
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void clickItem(QListWidget* list, const QString& text) {
    const QList<QListWidgetItem*> items = list->findItems(text, Qt::MatchExactly);
    QVERIFY2(!items.isEmpty(), qPrintable(text));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(items[0]).center());
}

const QString demoApp = QStringLiteral("Loomwright DEMO 2004");
const QString sharingApp = QStringLiteral("Loomwright Sharing");
const QDateTime testNow(QDate(2026, 5, 1), QTime(12, 0, 0), Qt::UTC);

} // namespace

class SharingWindow : public QObject, public lwtest::WindowFixture {
    Q_OBJECT

private:
    QPointer<frmFTP> window_;
    ScriptedFtp* ftp_ = nullptr;

    void setSharing(const char* section, const char* key, const QString& value) {
        store_->saveSetting(sharingApp, QLatin1String(section), QLatin1String(key), value);
    }
    // The window on a scripted transport (or the real one when `scripted` is false).
    void open(bool scripted = true) {
        std::unique_ptr<FtpTransport> transport;
        if (scripted) {
            auto fake = std::make_unique<ScriptedFtp>();
            ftp_ = fake.get();
            transport = std::move(fake);
        }
        window_ = new frmFTP(nullptr, std::move(transport), [] { return testNow; });
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_));
    }
    void waitIdle() { QTRY_VERIFY(!window_->ITC->StillExecuting()); }
    void logOn() {
        QTest::mouseClick(window_->cmdLogOn, Qt::LeftButton);
        waitIdle();
        QVERIFY(window_->loggedOn());
    }
    QString lastMessage() const { return dialogs_.messages().isEmpty() ? QString() : dialogs_.messages().last(); }
    // Every text of the window, wrapped in its label's font, lies inside that label.
    void verifyTextsFit() {
        for (const QLabel* label : window_->findChildren<QLabel*>()) {
            if (label->text().isEmpty() || !label->pixmap().isNull()) continue;
            const QRect box = label->contentsRect();
            const int flags = int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
            const QRect needed = QFontMetrics(label->font()).boundingRect(box, flags, label->text());
            QVERIFY2(box.contains(needed), qPrintable(label->objectName() + QStringLiteral(": ") + label->text()));
        }
    }
    // Ticks the files and runs the upload with the upload button, to its end and the log-off's.
    void uploadWithTheButton(const QStringList& names) {
        for (const QString& name : names) clickItem(window_->filLocalFile, name);
        QTest::mouseClick(window_->Command1, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!window_->loggedOn() && window_->Command1->isEnabled(), 30000);
        QTRY_VERIFY(!window_->ITC->StillExecuting());
        // Reports still on their way would show now.
        QTest::qWait(200);
    }
    // Chooses the zip with the picker and sends it with the send button.
    void sendByEmail(const QString& zip) {
        window_->SSTab1->setCurrentIndex(1);
        dialogs_.nextFile(zip);
        QTest::mouseClick(window_->Image1, Qt::LeftButton);
        dialogs_.clear();
        QTest::mouseClick(window_->Command2, Qt::LeftButton);
    }
    void setMailServer(int port, const char* tls) {
        setSharing("SMTP", "Host", QStringLiteral("127.0.0.1"));
        setSharing("SMTP", "Port", QString::number(port));
        setSharing("SMTP", "TLS", QLatin1String(tls));
    }

    QStringList remoteFiles(const QTemporaryDir& remote) const {
        return QDir(remote.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

private slots:
    void init() {
        setUpWindows();
        QDir(root_->path()).mkpath(QStringLiteral("kits"));
        setSharing("FTP", "Server", QStringLiteral("127.0.0.1:1"));
        setSharing("FTP", "Password", QStringLiteral("secret"));
        setSharing("FTP", "TLS", QStringLiteral("off"));
        setSharing("FTP", "RequestTimeout", QStringLiteral("10"));
        store_->saveSetting(demoApp, QStringLiteral("FTP"), QStringLiteral("DIRPATH"), root(QStringLiteral("kits")));
    }
    void cleanup() {
        delete window_;
        ftp_ = nullptr;
        tearDownWindows();
    }

    void opensLoggedOffWithItsSettings() {
        QFile::setPermissions(store_->fileFor(sharingApp), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
        store_->saveSetting(demoApp, QStringLiteral("MAIL"), QStringLiteral("NAME"), QStringLiteral("Ana"));
        open();
        QCOMPARE(window_->windowTitle(), QStringLiteral("Send Your Kits"));
        QCOMPARE(window_->lblStatus->text(), QStringLiteral("Not Connected"));
        QVERIFY(window_->cmdLogOn->isEnabled());
        QVERIFY(!window_->cmdLogOff->isEnabled());
        QVERIFY(!window_->cmdDelete->isEnabled());
        QVERIFY(!window_->lstRemoteFile->isEnabled());
        QVERIFY(window_->Check1->isChecked());
        QVERIFY(!window_->Check2->isChecked());
        QCOMPARE(window_->Text1->text(), QStringLiteral("Ana"));
        QCOMPARE(window_->txtServer->text(), QStringLiteral("127.0.0.1:1"));
        QCOMPARE(window_->txtUserName->text(), QStringLiteral("loomwright"));
        QCOMPARE(window_->txtPassword->echoMode(), QLineEdit::Password);
        // The file holding the password is its owner's alone.
        QCOMPARE(QFile::permissions(store_->fileFor(sharingApp)) & (QFile::ReadOther | QFile::ReadGroup),
                 QFileDevice::Permissions());
        QVERIFY(ftp_->commands.isEmpty());
    }

    void outlineIsKeptInItsOwnRegionFile() {
        const QString data = program();
        const QString own = data + QStringLiteral("/FormShapeFTP.shp");
        const QString mainWindows = data + QStringLiteral("/FormShape.shp");
        QVERIFY(QFile::copy(QStringLiteral(DATA_FILES_DIR "/sharing_window.png"),
                            data + QStringLiteral("/sharing_window.png")));
        QVERIFY(saveRegionFile(mainWindows, {{0, 0, 40, 30}}));
        const QByteArray mainBytes = readFile(mainWindows);

        // Cut from the picture on the first start and written to the window's own file.
        open();
        const std::optional<std::vector<RegionRect>> written = loadRegionFile(own);
        QVERIFY(written);
        QCOMPARE(window_->mask(), toQRegion(*written));
        QVERIFY(!window_->mask().contains(QPoint(0, 0)));
        QVERIFY(window_->mask().contains(QPoint(250, 200)));
        delete window_;

        // Read from that file on the next start.
        const std::vector<RegionRect> kept{{10, 10, 300, 200}};
        QVERIFY(saveRegionFile(own, kept));
        open();
        QCOMPARE(window_->mask(), toQRegion(kept));
        QCOMPARE(readFile(mainWindows), mainBytes);
    }

    // Pressed on its background with any button, the window follows the mouse until that button
    // is released, also when another button is clicked on the way; the mouse then moves on over
    // the window and it stays where it was dropped.
    void aDragEndsOnTheReleaseOfTheButtonThatBeganIt() {
        open();
        // The window hears moves with no button held, so a drag still running would show.
        window_->setMouseTracking(true);
        window_->move(100, 80);
        const QPoint start = window_->pos();
        const QPoint grip(250, 50); // the point of the window under the mouse while it follows
        const auto hover = [this, grip] { QTest::mouseMove(window_->windowHandle(), grip + QPoint(40, 20)); };

        QTest::mousePress(window_, Qt::RightButton, {}, grip);
        QTest::mouseMove(window_, grip + QPoint(15, 10));
        QCOMPARE(window_->pos(), start + QPoint(15, 10));
        QTest::mouseRelease(window_, Qt::RightButton, {}, grip);
        hover();
        QCOMPARE(window_->pos(), start + QPoint(15, 10));

        // A left drag with a click of the right button on the way.
        QTest::mousePress(window_, Qt::LeftButton, {}, grip);
        QTest::mouseMove(window_, grip + QPoint(5, 0));
        QTest::mouseClick(window_, Qt::RightButton, {}, grip);
        QTest::mouseMove(window_, grip + QPoint(5, 0));
        QCOMPARE(window_->pos(), start + QPoint(25, 10));
        QTest::mouseRelease(window_, Qt::LeftButton, {}, grip);
        hover();
        QCOMPARE(window_->pos(), start + QPoint(25, 10));
    }

    void logOnChecksAndAnonymous() {
        setSharing("FTP", "Password", QString());
        open();
        // No password, then no server: refused before anything is sent.
        for (QLineEdit* emptied : {window_->txtPassword, window_->txtServer}) {
            window_->txtPassword->setText(emptied == window_->txtPassword ? QString() : QStringLiteral("guest"));
            window_->txtServer->setText(emptied == window_->txtServer ? QString() : QStringLiteral("127.0.0.1:1"));
            dialogs_.clear();
            QTest::mouseClick(window_->cmdLogOn, Qt::LeftButton);
            QCOMPARE(lastMessage(), QStringLiteral("You must specify a server and password."));
            QCOMPARE(dialogs_.shown().last().title, QStringLiteral("LogOn Failure"));
            QVERIFY(ftp_->commands.isEmpty());
        }
        window_->txtServer->setText(QStringLiteral("127.0.0.1:1"));

        window_->txtPassword->setText(QStringLiteral("guest"));
        window_->txtUserName->clear();
        ftp_->replies[QStringLiteral("DIR")] = QStringLiteral("a.zip\r\nkits/\r\n  \r\nb.zip\r\nlast");
        logOn();
        QCOMPARE(ftp_->UserName, QStringLiteral("anonymous"));
        QCOMPARE(ftp_->Password, QStringLiteral("guest"));
        QCOMPARE(window_->lblStatus->text(), QStringLiteral("Connected"));
        QStringList listed;
        for (int i = 0; i < window_->lstRemoteFile->count(); ++i) listed << window_->lstRemoteFile->item(i)->text();
        QCOMPARE(listed, (QStringList{QStringLiteral("a.zip"), QStringLiteral("kits/"), QStringLiteral("  b.zip")}));
        QVERIFY(window_->cmdLogOff->isEnabled());
        QVERIFY(!window_->cmdLogOn->isEnabled());
    }

    void aRefusedLogOnStaysLoggedOff() {
        open();
        ftp_->failures[QStringLiteral("DIR")] = {ftperror::loginRefused, QStringLiteral("530 Authentication failed.")};
        QTest::mouseClick(window_->cmdLogOn, Qt::LeftButton);
        waitIdle();
        // The plain reason first, the code kept, the server's words after.
        QCOMPARE(lastMessage(),
                 QStringLiteral("The server refused the user name or password (12014).\n530 Authentication failed."));
        QCOMPARE(window_->lblStatus->text(), QStringLiteral("Not Connected"));
        QVERIFY(!window_->loggedOn());
        QVERIFY(window_->cmdLogOn->isEnabled());
    }

    void remoteCommandsSendTheirTexts() {
        open();
        ftp_->replies[QStringLiteral("DIR")] = QStringLiteral("a.zip\r\nkits/\r\n");
        ftp_->replies[QStringLiteral("SIZE")] = QStringLiteral("5");
        logOn();
        struct Step {
            QPushButton* button;
            QString item;
            QString input;
            MsgAnswer answer;
            QString sent;    // the command expected, empty: none
            QString message; // the message expected, empty: none
        };
        const QString q = QStringLiteral("\"");
        const Step steps[] = {
            {window_->cmdDelete, QStringLiteral("kits/"), {}, MsgAnswer::Ok, QStringLiteral("RMDIR \"kits/\""), {}},
            {window_->cmdDelete, QStringLiteral("a.zip"), {}, MsgAnswer::Ok, QStringLiteral("DELETE \"a.zip\""), {}},
            {window_->cmdDelete, QStringLiteral("a.zip"), {}, MsgAnswer::Cancel, {}, {}},
            {window_->cmdNewFolder,
             {},
             QStringLiteral("kits"),
             MsgAnswer::Ok,
             {},
             QStringLiteral("Folder kits already exists.")},
            {window_->cmdNewFolder, {}, QStringLiteral("new"), MsgAnswer::Ok, QStringLiteral("MKDIR \"new\""), {}},
            {window_->cmdNewFolder, {}, QString(), MsgAnswer::Ok, QStringLiteral("MKDIR \"\""), {}},
            {window_->cmdRename,
             QStringLiteral("a.zip"),
             QStringLiteral("   "),
             MsgAnswer::Ok,
             {},
             QStringLiteral("Invalid Name")},
            {window_->cmdRename,
             QStringLiteral("a.zip"),
             QStringLiteral(" b.zip "),
             MsgAnswer::Ok,
             QStringLiteral("RENAME \"a.zip\" \" b.zip \""),
             {}},
            {window_->cmdUpFolder, {}, {}, MsgAnswer::Ok, QStringLiteral("CDUP"), {}},
        };
        for (const Step& step : steps) {
            ftp_->commands.clear();
            dialogs_.clear();
            if (!step.item.isEmpty()) clickItem(window_->lstRemoteFile, step.item);
            dialogs_.nextAnswer(step.answer);
            if (!step.input.isNull()) dialogs_.nextInput(step.input);
            QTest::mouseClick(step.button, Qt::LeftButton);
            waitIdle();
            const QStringList expected =
                step.sent.isEmpty() ? QStringList() : QStringList{step.sent, QStringLiteral("DIR")};
            QCOMPARE(ftp_->commands, expected);
            if (!step.message.isEmpty()) QCOMPARE(lastMessage(), step.message);
        }
        Q_UNUSED(q);

        // The size: a message, no new listing.
        ftp_->commands.clear();
        dialogs_.clear();
        clickItem(window_->lstRemoteFile, QStringLiteral("a.zip"));
        QTest::mouseClick(window_->cmdSize, Qt::LeftButton);
        waitIdle();
        QCOMPARE(ftp_->commands, QStringList{QStringLiteral("SIZE \"a.zip\"")});
        QCOMPARE(lastMessage(), QStringLiteral("The size of file a.zip is 5 bytes"));
        QVERIFY(!window_->SizeMode);

        // A double click on any entry goes to /public_html.
        ftp_->commands.clear();
        const QList<QListWidgetItem*> items =
            window_->lstRemoteFile->findItems(QStringLiteral("a.zip"), Qt::MatchExactly);
        QTest::mouseDClick(window_->lstRemoteFile->viewport(), Qt::LeftButton, {},
                           window_->lstRemoteFile->visualItemRect(items[0]).center());
        waitIdle();
        QCOMPARE(ftp_->commands.first(), QStringLiteral("CD \"/public_html\""));
    }

    void aBusyTransportRefusesCommands() {
        open();
        logOn();
        ftp_->hold = true;
        QStringList sentMeanwhile;
        // While CDUP runs (its handler waits), the user presses another remote button.
        QTimer::singleShot(0, this, [this, &sentMeanwhile] {
            ftp_->commands.clear();
            dialogs_.clear();
            QTest::mouseClick(window_->cmdNewFolder, Qt::LeftButton);
            sentMeanwhile = ftp_->commands;
            ftp_->hold = false;
            ftp_->release();
        });
        QTest::mouseClick(window_->cmdUpFolder, Qt::LeftButton);
        waitIdle();
        QCOMPARE(dialogs_.messages().first(), QStringLiteral("Please wait.  FTP is still executing"));
        QCOMPARE(dialogs_.shown().first().title, QStringLiteral("Busy"));
        QVERIFY(sentMeanwhile.isEmpty());
    }

    void aDroppedConnectionLogsOff() {
        open();
        logOn();
        ftp_->failures[QStringLiteral("CDUP")] = {ftperror::connectionLost, QStringLiteral("Connection lost")};
        QTest::mouseClick(window_->cmdUpFolder, Qt::LeftButton);
        waitIdle();
        QCOMPARE(window_->lblStatus->text(), QStringLiteral("Not Connected"));
        QVERIFY(window_->cmdLogOn->isEnabled());
        QVERIFY(!window_->cmdUpFolder->isEnabled());
        QCOMPARE(lastMessage(), QStringLiteral("The server closed the connection (12030).\nConnection lost"));
        // Nothing more goes to the server: not even the listing after the command.
        QCOMPARE(ftp_->commands, (QStringList{QStringLiteral("DIR"), QStringLiteral("CDUP")}));

        // Code 87 is reported without a message.
        logOn();
        dialogs_.clear();
        ftp_->failures[QStringLiteral("CDUP")] = {ftperror::quiet, QStringLiteral("quiet")};
        QTest::mouseClick(window_->cmdUpFolder, Qt::LeftButton);
        waitIdle();
        QVERIFY(dialogs_.messages().isEmpty());
    }

    void selectionRules() {
        const QString kits = root(QStringLiteral("kits"));
        for (const char* name : {"a.zip", "b.zip", "c.zip", "d.zip", "e.zip"})
            writeFile(kits + QLatin1Char('/') + QLatin1String(name), "zip");
        sparseFile(kits + QStringLiteral("/LIMIT.ZIP"), sharing::maxKitBytes);
        sparseFile(kits + QStringLiteral("/over.zip"), sharing::maxKitBytes + 1);
        writeFile(kits + QStringLiteral("/notes.txt"), "text");
        open();
        QCOMPARE(window_->filLocalFile->count(), 7); // "*.zip" in any case; no other files

        clickItem(window_->filLocalFile, QStringLiteral("over.zip"));
        QCOMPARE(lastMessage(), QStringLiteral("This file has more than 1.5 mb and it can not be uploaded to our FTP"));
        QCOMPARE(window_->SelectedCount, qint16(0));
        for (const char* name : {"LIMIT.ZIP", "a.zip", "b.zip", "c.zip"})
            clickItem(window_->filLocalFile, QLatin1String(name));
        QCOMPARE(window_->SelectedCount, qint16(4));
        dialogs_.clear();
        clickItem(window_->filLocalFile, QStringLiteral("d.zip"));
        QCOMPARE(lastMessage(), QStringLiteral("No more than 4 files!"));
        QCOMPARE(window_->SelectedCount, qint16(4));
        QCOMPARE(window_->filLocalFile->findItems(QStringLiteral("d.zip"), Qt::MatchExactly)[0]->checkState(),
                 Qt::Unchecked);
        clickItem(window_->filLocalFile, QStringLiteral("a.zip")); // untick
        clickItem(window_->filLocalFile, QStringLiteral("d.zip"));
        QCOMPARE(window_->SelectedCount, qint16(4));
        QCOMPARE(window_->filLocalFile->findItems(QStringLiteral("d.zip"), Qt::MatchExactly)[0]->checkState(),
                 Qt::Checked);

        // Another folder clears the ticks and is remembered.
        QDir(root_->path()).mkpath(QStringLiteral("other"));
        dialogs_.nextFolder(root(QStringLiteral("other")));
        QTest::mouseClick(window_->drvLocalDrive, Qt::LeftButton);
        QCOMPARE(window_->SelectedCount, qint16(0));
        QCOMPARE(window_->filLocalFile->count(), 0);
        QCOMPARE(store_->getSetting(demoApp, QStringLiteral("FTP"), QStringLiteral("DIRPATH")),
                 root(QStringLiteral("other")));
        dialogs_.nextFolder(root(QStringLiteral("missing")));
        QTest::mouseClick(window_->drvLocalDrive, Qt::LeftButton);
        QCOMPARE(lastMessage(), QStringLiteral("Error accessing selected drive."));
        QCOMPARE(window_->localFolder(), root(QStringLiteral("other")));
    }

    void uploadRefusals() {
        writeFile(root(QStringLiteral("kits/a.zip")), "zip");
        writeFile(root(QStringLiteral("kits/b.zip")), "zip");
        // Within ten minutes of the last run: refused before anything is sent.
        store_->saveSetting(QStringLiteral("NOSE"), QStringLiteral("YQUE"), QStringLiteral("MITE"),
                            sharing::uploadTimeText(testNow.addSecs(-599)));
        open();
        QTest::mouseClick(window_->Command1, Qt::LeftButton);
        QCOMPARE(lastMessage(),
                 QStringLiteral(
                     "You have to wait 10 minutes since your last upload \r\nThen you can upload more zip files"));
        QVERIFY(ftp_->commands.isEmpty());

        // Nothing chosen: refused before the log-on.
        store_->saveSetting(QStringLiteral("NOSE"), QStringLiteral("YQUE"), QStringLiteral("MITE"),
                            sharing::uploadTimeText(testNow.addSecs(-600)));
        QTest::mouseClick(window_->Command1, Qt::LeftButton);
        QCOMPARE(lastMessage(), QStringLiteral("Please first select a file to upload."));
        QVERIFY(ftp_->commands.isEmpty());

        // A ticked file already on the server: nothing is sent, the run logs off.
        ftp_->replies[QStringLiteral("DIR")] = QStringLiteral("b.zip\r\n");
        clickItem(window_->filLocalFile, QStringLiteral("b.zip"));
        clickItem(window_->filLocalFile, QStringLiteral("a.zip"));
        QTest::mouseClick(window_->Command1, Qt::LeftButton);
        waitIdle();
        QCOMPARE(lastMessage(), QStringLiteral("File b.zip already exists."));
        QCOMPARE(ftp_->commands, (QStringList{QStringLiteral("DIR"), QStringLiteral("CLOSE")}));
        QVERIFY(!window_->loggedOn());
        QCOMPARE(store_->getSetting(QStringLiteral("NOSE"), QStringLiteral("YQUE"), QStringLiteral("MITE")),
                 sharing::uploadTimeText(testNow.addSecs(-600)));
    }

    void uploadToARealServer() {
        QTemporaryDir remote;
        LocalServer server(QStringLiteral("ftp_server.py"), {QStringLiteral("--root"), remote.path()});
        QVERIFY(server.port() > 0);
        setSharing("FTP", "Server", server.host());
        QByteArray first, second;
        for (int i = 0; i < 200000; ++i) first.append(char(i % 251));
        for (int i = 0; i < 1000; ++i) second.append("\r\n\x1a\0", 4);
        writeFile(root(QStringLiteral("kits/first.zip")), first);
        writeFile(root(QStringLiteral("kits/second.zip")), second);
        writeFile(root(QStringLiteral("kits/third.zip")), "not ticked");
        open(false);
        clickItem(window_->filLocalFile, QStringLiteral("first.zip"));
        clickItem(window_->filLocalFile, QStringLiteral("second.zip"));
        QTest::mouseClick(window_->Command1, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!window_->loggedOn() && window_->Command1->isEnabled(), 20000);
        QCOMPARE(lastMessage(), QStringLiteral("Files Uploaded"));
        QCOMPARE(readFile(remote.filePath(QStringLiteral("first.zip"))), first);
        QCOMPARE(readFile(remote.filePath(QStringLiteral("second.zip"))), second);
        QVERIFY(!QFile::exists(remote.filePath(QStringLiteral("third.zip"))));
        QCOMPARE(store_->getSetting(QStringLiteral("NOSE"), QStringLiteral("YQUE"), QStringLiteral("MITE")),
                 sharing::uploadTimeText(testNow));
        QCOMPARE(window_->lblStatus->text(), QStringLiteral("Not Connected"));
    }

    // The status label during an upload run, as each state of the real client arrives.
    void statusFollowsTheUploadRun() {
        QTemporaryDir remote;
        LocalServer server(QStringLiteral("ftp_server.py"), {QStringLiteral("--root"), remote.path()});
        QVERIFY(server.port() > 0);
        setSharing("FTP", "Server", server.host());
        writeFile(root(QStringLiteral("kits/kit.zip")), "zip bytes");
        open(false);
        QStringList shown;
        // Connected after the window's own handler: the label already shows the state's text.
        const QMetaObject::Connection link = connect(window_->ITC, &FtpTransport::StateChanged, this, [&](int state) {
            if (state >= ftpstate::resolving && state <= ftpstate::closed) shown << window_->lblStatus->text();
        });
        const auto unlink = qScopeGuard([&] { disconnect(link); });
        clickItem(window_->filLocalFile, QStringLiteral("kit.zip"));
        QTest::mouseClick(window_->Command1, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!window_->loggedOn() && window_->Command1->isEnabled(), 20000);
        QCOMPARE(lastMessage(), QStringLiteral("Files Uploaded"));
        const QStringList expected{
            // log on: connect and list
            QStringLiteral("Finding Host IP Address"),
            QStringLiteral("IP Address Found"),
            QStringLiteral("Connecting To Host"),
            QStringLiteral("Connected"),
            QStringLiteral("Sending Request"),
            QStringLiteral("Receiving Response"),
            QStringLiteral("Response Received"),
            // the file, on the same connection
            QStringLiteral("Sending Request"),
            QStringLiteral("Uploading file"),
            QStringLiteral("Receiving Response"),
            QStringLiteral("Response Received"),
            // log off
            QStringLiteral("Disconnecting"),
            QStringLiteral("Not Connected"),
        };
        QTRY_COMPARE(shown, expected);
    }

    void uploadToAReadOnlyAccount() {
        QTemporaryDir remote;
        LocalServer server(QStringLiteral("ftp_server.py"),
                           {QStringLiteral("--root"), remote.path(), QStringLiteral("--readonly")});
        QVERIFY(server.port() > 0);
        setSharing("FTP", "Server", server.host());
        writeFile(root(QStringLiteral("kits/a.zip")), "a");
        writeFile(root(QStringLiteral("kits/b.zip")), "b");
        open(false);
        clickItem(window_->filLocalFile, QStringLiteral("a.zip"));
        clickItem(window_->filLocalFile, QStringLiteral("b.zip"));
        QTest::mouseClick(window_->Command1, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!window_->loggedOn() && window_->Command1->isEnabled(), 20000);
        QCOMPARE(lastMessage(), QStringLiteral("These files were not uploaded: a.zip, b.zip"));
        QVERIFY(dialogs_.messages().first().startsWith(QStringLiteral("The server refused the command (12003).\n550")));
        QCOMPARE(window_->lblStatus->text(), QStringLiteral("Upload failed: The server refused the command (12003)"));
        QVERIFY(QDir(remote.path()).isEmpty());
        QCOMPARE(store_->getSetting(QStringLiteral("NOSE"), QStringLiteral("YQUE"), QStringLiteral("MITE")), QString());
    }

    // A connection dropped part-way through an upload: the user is told why, the status line
    // says the upload failed, nothing is left under the kit's name, and the next run sends it.
    void aDroppedUploadCanBeSentAgain() {
        QTemporaryDir remote;
        LocalServer server(QStringLiteral("ftp_server.py"),
                           {QStringLiteral("--root"), remote.path(), QStringLiteral("--throttle"),
                            QStringLiteral("400000"), QStringLiteral("--drop-after"), QStringLiteral("100000")});
        QVERIFY(server.port() > 0);
        setSharing("FTP", "Server", server.host());
        const QByteArray bytes(600000, 'k');
        writeFile(root(QStringLiteral("kits/kit.zip")), bytes);
        open(false);
        clickItem(window_->filLocalFile, QStringLiteral("kit.zip"));
        QTest::mouseClick(window_->Command1, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!window_->loggedOn() && window_->Command1->isEnabled(), 20000);
        QVERIFY2(dialogs_.messages().first().startsWith(
                     QStringLiteral("The server closed the connection during the upload (12030).\n")),
                 qPrintable(dialogs_.messages().first()));
        QCOMPARE(lastMessage(), QStringLiteral("These files were not uploaded: kit.zip"));
        QCOMPARE(window_->lblStatus->text(),
                 QStringLiteral("Upload failed: The server closed the connection during the upload (12030)"));
        QCOMPARE(QDir(remote.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());

        dialogs_.clear();
        QTest::mouseClick(window_->Command1, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!window_->loggedOn() && window_->Command1->isEnabled(), 20000);
        QCOMPARE(lastMessage(), QStringLiteral("Files Uploaded"));
        QCOMPARE(QDir(remote.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("kit.zip")});
        QCOMPARE(readFile(remote.filePath(QStringLiteral("kit.zip"))), bytes);
    }

    // A command the server never answers fails after RequestTimeout; the next one still acts in
    // the folder the user went to, not in the start folder.
    void aTimeoutKeepsTheChosenFolder() {
        QTemporaryDir remote;
        writeFile(remote.filePath(QStringLiteral("public_html/f.zip")), "in the chosen folder");
        writeFile(remote.filePath(QStringLiteral("f.zip")), "in the start folder");
        LocalServer server(
            QStringLiteral("ftp_server.py"),
            {QStringLiteral("--root"), remote.path(), QStringLiteral("--silent-command"), QStringLiteral("SIZE")});
        QVERIFY(server.port() > 0);
        setSharing("FTP", "Server", server.host());
        setSharing("FTP", "RequestTimeout", QStringLiteral("3"));
        open(false);
        logOn();
        QListWidget* list = window_->lstRemoteFile;
        QTRY_VERIFY(list->count() > 0);
        clickItem(list, QStringLiteral("f.zip"));
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
        waitIdle();
        QTRY_COMPARE(list->count(), 1);
        QCOMPARE(list->item(0)->text(), QStringLiteral("f.zip"));

        clickItem(list, QStringLiteral("f.zip"));
        QTest::mouseClick(window_->cmdSize, Qt::LeftButton);
        waitIdle();
        QVERIFY2(lastMessage().startsWith(QStringLiteral("The server did not answer in time (12002).")),
                 qPrintable(lastMessage()));
        QVERIFY(window_->loggedOn());

        clickItem(list, QStringLiteral("f.zip"));
        dialogs_.nextAnswer(MsgAnswer::Ok);
        QTest::mouseClick(window_->cmdDelete, Qt::LeftButton);
        waitIdle();
        QVERIFY(!QFile::exists(remote.filePath(QStringLiteral("public_html/f.zip"))));
        QCOMPARE(readFile(remote.filePath(QStringLiteral("f.zip"))), QByteArray("in the start folder"));
    }

    void emailThroughARealServer() {
        QTemporaryDir inbox;
        LocalServer sink(QStringLiteral("smtp_sink.py"), {QStringLiteral("--out"), inbox.path()});
        QVERIFY(sink.port() > 0);
        setSharing("SMTP", "Host", QStringLiteral("127.0.0.1"));
        setSharing("SMTP", "Port", QString::number(sink.port()));
        setSharing("SMTP", "TLS", QStringLiteral("off"));
        setSharing("MAIL", "KitAddress", QStringLiteral("kits@site.example"));
        setSharing("MAIL", "FanAddress", QStringLiteral("fans@zeb.example"));
        setSharing("MAIL", "FanSecondAddress", QStringLiteral("editor@zeb.example"));
        setSharing("SITE", "Domain", QStringLiteral("site.example"));
        const QString zip = root(QStringLiteral("kits/My Kit.zip"));
        writeFile(zip, "zipbytes");
        open();
        window_->SSTab1->setCurrentIndex(1);

        // No file chosen yet.
        QTest::mouseClick(window_->Command2, Qt::LeftButton);
        QCOMPARE(lastMessage(), QStringLiteral("Select the zip file"));
        dialogs_.nextFile(zip);
        QTest::mouseClick(window_->Image1, Qt::LeftButton);
        QCOMPARE(window_->Text2->text(), zip);
        QTest::keyClicks(window_->Text3, QStringLiteral("My kit"));

        struct Case {
            bool kit, fan;
            QStringList recipients; // empty: refused
        } cases[] = {
            {true, false, {QStringLiteral("kits@site.example")}},
            {false, true, {QStringLiteral("fans@zeb.example")}},
            {true, true, {QStringLiteral("kits@site.example"), QStringLiteral("editor@zeb.example")}},
            {false, false, {}},
        };
        int sent = 0;
        for (const Case& c : cases) {
            if (window_->Check1->isChecked() != c.kit) QTest::mouseClick(window_->Check1, Qt::LeftButton);
            if (window_->Check2->isChecked() != c.fan) QTest::mouseClick(window_->Check2, Qt::LeftButton);
            dialogs_.clear();
            QTest::mouseClick(window_->Command2, Qt::LeftButton);
            if (c.recipients.isEmpty()) {
                QCOMPARE(lastMessage(), QStringLiteral("Select at least one adress"));
                continue;
            }
            ++sent;
            QCOMPARE(dialogs_.shown().last().icon, MsgIcon::Information);
            const QString file = inbox.filePath(QStringLiteral("message%1.json").arg(sent));
            QTRY_VERIFY(QFile::exists(file));
            const QJsonObject m = QJsonDocument::fromJson(readFile(file)).object();
            QStringList rcpt;
            for (const QJsonValue& v : m[QStringLiteral("rcpt")].toArray()) rcpt << v.toString();
            QCOMPARE(rcpt, c.recipients);
            QCOMPARE(m[QStringLiteral("subject")].toString(), QStringLiteral("Kit for site.example"));
            QCOMPARE(m[QStringLiteral("body")].toString().trimmed(), QStringLiteral("My kit"));
            QCOMPARE(m[QStringLiteral("attachments")].toArray()[0][QStringLiteral("name")].toString(),
                     QStringLiteral("My Kit.zip"));
        }

        // Texts come back when the window opens again.
        delete window_;
        open();
        QCOMPARE(window_->Text3->toPlainText(), QStringLiteral("My kit"));
    }

    // With TLS "try" and a server that offers none, the mail goes in clear and the user is told,
    // and whether the password went too.
    void aMailSentInClearSaysSo() {
        writeFile(root(QStringLiteral("kits/k.zip")), "zip");
        struct Case {
            QString user;
            QString shown;
        } cases[] = {
            {QStringLiteral("me"),
             QStringLiteral("Your kit has been sent by email.\nNot encrypted: the password and the "
                            "email were sent in clear")},
            {QString(), QStringLiteral("Your kit has been sent by email.\nNot encrypted: the email was sent in clear")},
        };
        for (const Case& c : cases) {
            LocalServer server(QStringLiteral("line_server.py"),
                               {QStringLiteral("--reply"), QStringLiteral("EHLO=250-hello\\n250 AUTH PLAIN"),
                                QStringLiteral("--reply"), QStringLiteral("AUTH=334 go on"), QStringLiteral("--reply"),
                                QStringLiteral("DATA=354 go on"), QStringLiteral("--default"),
                                QStringLiteral("235 ok")});
            QVERIFY(server.port() > 0);
            setMailServer(server.port(), "try");
            setSharing("SMTP", "UserName", c.user);
            setSharing("SMTP", "Password", c.user.isEmpty() ? QString() : QStringLiteral("pw"));
            open();
            sendByEmail(root(QStringLiteral("kits/k.zip")));
            QCOMPARE(lastMessage(), c.shown);
            QVERIFY(!lastMessage().contains(QStringLiteral("pw")));
            delete window_;
        }
    }

    // A server that reads a large mail slowly and steadily gets all of it, though it takes longer
    // than RequestTimeout several times over.
    void aSlowMailServerGetsTheWholeKit() {
        const QString out = root(QStringLiteral("received"));
        LocalServer server(QStringLiteral("line_server.py"),
                           {QStringLiteral("--default"), QStringLiteral("250 ok"), QStringLiteral("--reply"),
                            QStringLiteral("DATA=354 go on"), QStringLiteral("--read-rate"), QStringLiteral("40000"),
                            QStringLiteral("--out"), out});
        QVERIFY(server.port() > 0);
        setMailServer(server.port(), "off");
        setSharing("FTP", "RequestTimeout", QStringLiteral("1"));
        QByteArray zip;
        for (int i = 0; i < 100000; ++i) zip.append(char((i * 7) % 251));
        writeFile(root(QStringLiteral("kits/big.zip")), zip);
        open();
        QElapsedTimer clock;
        clock.start();
        sendByEmail(root(QStringLiteral("kits/big.zip")));
        QVERIFY2(lastMessage().startsWith(QStringLiteral("Your kit has been sent by email.")),
                 qPrintable(lastMessage()));
        QVERIFY(clock.elapsed() > 3000);
        QVERIFY(readFile(out).contains(zip.right(57).toBase64()));
    }

    // Each address field holds one address: a list or a parameter is refused with the header
    // message, nothing sent; a domain beyond ASCII goes encoded, alike in envelope and header.
    void eachMailFieldIsOneAddress() {
        QTemporaryDir inbox;
        LocalServer sink(QStringLiteral("smtp_sink.py"), {QStringLiteral("--out"), inbox.path()});
        QVERIFY(sink.port() > 0);
        setMailServer(sink.port(), "off");
        writeFile(root(QStringLiteral("kits/k.zip")), "zip");
        const QString refused = QStringLiteral(
            "The email could not be sent: An address or the subject holds characters a mail header cannot carry.");
        struct Case {
            QString kitAddress;
            QString from;
            QString rcpt; // empty: refused
        } cases[] = {
            {QStringLiteral("a@x.example, b@evil.example"), QStringLiteral("me@example.org"), {}},
            {QStringLiteral("kits@site.example"), QStringLiteral("me@example.org SIZE=1"), {}},
            {QStringLiteral("kits@b\u00fccher.example"), QStringLiteral("me@example.org"),
             QStringLiteral("kits@xn--bcher-kva.example")},
        };
        for (const Case& c : cases) {
            setSharing("MAIL", "KitAddress", c.kitAddress);
            setSharing("SMTP", "From", c.from);
            open();
            sendByEmail(root(QStringLiteral("kits/k.zip")));
            delete window_;
            if (c.rcpt.isEmpty()) {
                QCOMPARE(lastMessage(), refused);
                continue;
            }
            QVERIFY2(lastMessage().startsWith(QStringLiteral("Your kit has been sent by email.")),
                     qPrintable(lastMessage()));
            const QString file = inbox.filePath(QStringLiteral("message1.json"));
            QTRY_VERIFY(QFile::exists(file));
            const QJsonObject m = QJsonDocument::fromJson(readFile(file)).object();
            QCOMPARE(m[QStringLiteral("rcpt")].toArray(), QJsonArray{c.rcpt});
            QCOMPARE(m[QStringLiteral("to")].toString(), c.rcpt);
        }
        QCOMPARE(QDir(inbox.path()).entryList({QStringLiteral("*.json")}).size(), 1);
    }

    void aRefusedEmailIsReported() {
        QTemporaryDir inbox;
        LocalServer sink(QStringLiteral("smtp_sink.py"),
                         {QStringLiteral("--out"), inbox.path(), QStringLiteral("--reject")});
        QVERIFY(sink.port() > 0);
        setSharing("SMTP", "Host", QStringLiteral("127.0.0.1"));
        setSharing("SMTP", "Port", QString::number(sink.port()));
        setSharing("SMTP", "TLS", QStringLiteral("off"));
        writeFile(root(QStringLiteral("kits/k.zip")), "zip");
        open();
        window_->Text2->setText(root(QStringLiteral("kits/k.zip")));
        QTest::mouseClick(window_->Command2, Qt::LeftButton);
        QVERIFY(lastMessage().startsWith(QStringLiteral("The email could not be sent: ")));
        QVERIFY(lastMessage().contains(QStringLiteral("550")));
        QCOMPARE(dialogs_.shown().last().title, QStringLiteral("Error"));
    }

    void thePageLoadsWhenAskedFor() {
        QTemporaryDir site;
        writeFile(site.filePath(QStringLiteral("index.html")),
                  "<html><head><title>Kit page</title></head><body>kits</body></html>");
        QProcess web;
        web.setProcessChannelMode(QProcess::MergedChannels);
        // Port 0: the server names the port it took in its first line.
        web.start(QStringLiteral("/usr/bin/python3"),
                  {QStringLiteral("-u"), QStringLiteral("-m"), QStringLiteral("http.server"), QStringLiteral("0"),
                   QStringLiteral("--bind"), QStringLiteral("127.0.0.1"), QStringLiteral("--directory"), site.path()});
        QVERIFY(web.waitForStarted());
        QTRY_VERIFY(web.canReadLine());
        const QString line = QString::fromUtf8(web.readLine());
        const QString port = line.section(QStringLiteral(" port "), 1).section(QLatin1Char(' '), 0, 0);
        QVERIFY2(port.toInt() > 0, qPrintable(line));
        setSharing("SITE", "ProductPage", QStringLiteral("http://127.0.0.1:%1/index.html").arg(port));
        open();
        QTabBar* tabs = window_->SSTab1->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(2).center());
        QCOMPARE(window_->SSTab1->currentIndex(), 2);
        auto* web1 = window_->findChild<QWebEngineView*>(QStringLiteral("web1"));
        QVERIFY(web1);
        // The tab shows nothing until the button is pressed, and the program lives on.
        QTest::qWait(1000);
        QVERIFY(web1->url().isEmpty());
        QTest::mouseClick(window_->Command3, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(web1->title(), QStringLiteral("Kit page"), 30000);
        delete window_;
        web.kill();
        web.waitForFinished();
    }

    // Replies of hostile servers reach the real message box as plain text, with the password
    // masked: markup stays literal (no link to click), an echoed password is never shown.
    void serverRepliesAreShownPlainWithoutThePassword() {
        const QString link = QStringLiteral("<a href=\"http://evil.example/fix\">TLS broken: click here to repair</a>");
        struct Case {
            const char* tls;
            QStringList replies; // line_server.py answers
            QString shown;       // a part of the box's text
        } cases[] = {
            {"required", {QStringLiteral("AUTH=500 ") + link}, QStringLiteral("500 ") + link},
            {"off",
             {QStringLiteral("USER=331 need password"),
              QStringLiteral("PASS=530 Login incorrect for password hunter2")},
             QStringLiteral("530 Login incorrect for password ********")},
            {"try",
             {QStringLiteral("AUTH=500 no TLS here"), QStringLiteral("USER=331 need password"),
              QStringLiteral("PASS=530 <b>hunter2</b> is <i>wrong</i>")},
             QStringLiteral("530 <b>********</b> is <i>wrong</i>")},
        };
        for (const Case& c : cases) {
            QStringList arguments;
            for (const QString& reply : c.replies) arguments << QStringLiteral("--reply") << reply;
            LocalServer server(QStringLiteral("line_server.py"), arguments);
            QVERIFY(server.port() > 0);
            setSharing("FTP", "Server", server.host());
            setSharing("FTP", "TLS", QLatin1String(c.tls));
            setSharing("FTP", "Password", QStringLiteral("hunter2"));
            open(false);
            setDialogs(nullptr); // the program's own message boxes
            QString text;
            Qt::TextFormat format = Qt::AutoText;
            QTimer watch;
            connect(&watch, &QTimer::timeout, this, [&] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                if (!box) return;
                watch.stop();
                text = box->text();
                format = box->textFormat();
                QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
            });
            watch.start(20);
            QTest::mouseClick(window_->cmdLogOn, Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(!text.isEmpty(), 15000);
            QCOMPARE(format, Qt::PlainText);
            QVERIFY2(text.contains(c.shown), qPrintable(text));
            QVERIFY2(!text.contains(QStringLiteral("hunter2")), qPrintable(text));
            QTRY_VERIFY(!window_->ITC->StillExecuting());
            QVERIFY(!window_->loggedOn());
            delete window_;
            setDialogs(&dialogs_);
        }
    }

    // The status frame says whether the logged-on connection is encrypted.
    void theStatusShowsWhetherTheConnectionIsEncrypted() {
        QTemporaryDir remote;
        const QString cert = root(QStringLiteral("server.pem"));
        struct Case {
            bool tlsServer;
            const char* tls;
            QString shown;
        } cases[] = {
            {true, "try", QStringLiteral("Encrypted (TLS)")},
            {true, "required", QStringLiteral("Encrypted (TLS)")},
            {false, "try", QStringLiteral("Not encrypted: the password was sent in clear")},
            {false, "off", QStringLiteral("Not encrypted: the password was sent in clear")},
        };
        for (const Case& c : cases) {
            QStringList arguments{QStringLiteral("--root"), remote.path()};
            if (c.tlsServer) arguments << QStringLiteral("--tls") << cert;
            LocalServer server(QStringLiteral("ftp_server.py"), arguments);
            QVERIFY(server.port() > 0);
            setSharing("FTP", "Server", server.host());
            setSharing("FTP", "TLS", QLatin1String(c.tls));
            setSharing("FTP", "CAFile", c.tlsServer ? cert : QString());
            open(false);
            QCOMPARE(window_->lblSecurity->text(), QString());
            logOn();
            QCOMPARE(window_->lblSecurity->text(), c.shown);
            QTest::mouseClick(window_->cmdLogOff, Qt::LeftButton);
            waitIdle();
            QCOMPARE(window_->lblSecurity->text(), QString());
            delete window_;
        }
    }

    // A zip saved into the folder shows when the user comes back to the window, and after an
    // upload; ticks on the files still there stay.
    void theZipListFollowsTheFolder() {
        writeFile(root(QStringLiteral("kits/a.zip")), "a");
        open();
        clickItem(window_->filLocalFile, QStringLiteral("a.zip"));
        QWidget elsewhere;
        elsewhere.show();
        elsewhere.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&elsewhere));
        writeFile(root(QStringLiteral("kits/b.zip")), "b");
        window_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window_));
        QTRY_COMPARE(window_->filLocalFile->count(), 2);
        QCOMPARE(window_->filLocalFile->item(1)->text(), QStringLiteral("b.zip"));
        QCOMPARE(window_->filLocalFile->item(0)->checkState(), Qt::Checked);
        QCOMPARE(window_->SelectedCount, 1);

        // A file saved while the upload runs is there once it has ended.
        ftp_->holdVerb = QStringLiteral("PUT");
        ftp_->onHold = [this] {
            writeFile(root(QStringLiteral("kits/c.zip")), "c");
            ftp_->release();
        };
        QTest::mouseClick(window_->Command1, Qt::LeftButton);
        QTRY_VERIFY(!window_->loggedOn() && window_->Command1->isEnabled());
        QCOMPARE(lastMessage(), QStringLiteral("Files Uploaded"));
        QCOMPARE(window_->filLocalFile->count(), 3);
        QCOMPARE(window_->filLocalFile->item(2)->text(), QStringLiteral("c.zip"));
        QCOMPARE(window_->filLocalFile->currentItem()->text(), QStringLiteral("a.zip"));
    }

    // End Program while an e-mail waits on a server that never answers: the send stops at once
    // and the window goes, nothing more shown.
    void endProgramStopsTheEmail() {
        LocalServer silent(QStringLiteral("line_server.py"), {QStringLiteral("--delay"), QStringLiteral("600")});
        QVERIFY(silent.port() > 0);
        setSharing("SMTP", "Host", QStringLiteral("127.0.0.1"));
        setSharing("SMTP", "Port", QString::number(silent.port()));
        setSharing("SMTP", "TLS", QStringLiteral("off"));
        setSharing("FTP", "RequestTimeout", QStringLiteral("60"));
        writeFile(root(QStringLiteral("kits/k.zip")), "zip");
        open();
        window_->Text2->setText(root(QStringLiteral("kits/k.zip")));
        QElapsedTimer clock;
        clock.start();
        QTimer::singleShot(300, this, [this] { QTest::mouseClick(window_->Command26, Qt::LeftButton); });
        QTest::mouseClick(window_->Command2, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(window_.isNull(), 10000);
        QVERIFY(clock.elapsed() < 10000);
        QVERIFY(dialogs_.messages().isEmpty());
    }

    // The page test again in a process of its own, started as the user starts the program: with
    // none of the variables that turn the page view's sandbox off.
    void thePageLoadsForRootWithoutSpecialSettings() {
        if (geteuid() != 0) QSKIP("needs root");
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"));
        environment.remove(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("thePageLoadsWhenAskedFor")});
        QVERIFY(child.waitForStarted());
        QVERIFY(child.waitForFinished(100000));
        const QByteArray output = child.readAll();
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, output.constData());
        QVERIFY2(output.contains("PASS   : SharingWindow::thePageLoadsWhenAskedFor()"), output.constData());
    }

    // Uploads the server did not take whole, refused part-way or never confirmed: the user reads
    // why, the status line says the upload failed (and still does once the log-off has ended),
    // nothing is left on the server and the pause does not start.
    void failedUploadsSayWhy() {
        struct Case {
            const char* what;
            QStringList server;
            int size;
            const char* timeout;
            QString message; // the first message shown
            QString status;
        } cases[] = {
            {"the server keeps 1000 bytes and answers 226",
             {QStringLiteral("--short-store"), QStringLiteral("1000")},
             50000,
             "10",
             QStringLiteral("The server holds 1000 of the file's 50000 bytes (12003)."),
             QStringLiteral("Upload failed: The server holds 1000 of the file's 50000 bytes (12003)")},
            {"the server refuses part-way",
             {QStringLiteral("--throttle"), QStringLiteral("400000"), QStringLiteral("--refuse-after"),
              QStringLiteral("100000"), QStringLiteral("--refuse-reply"),
              QStringLiteral("452 no room left for secret")},
             600000,
             "10",
             QStringLiteral("The server refused the upload (12003).\n452 no room left for ********"),
             QStringLiteral("Upload failed: The server refused the upload (12003)")},
            {"every byte sent, never confirmed",
             {QStringLiteral("--stall-after"), QStringLiteral("1000")},
             30000,
             "1",
             QStringLiteral(
                 "The server did not confirm the upload in the %1 seconds after its last byte was sent (12002)."),
             QStringLiteral(
                 "Upload failed: The server did not confirm the upload in the %1 seconds after its last byte "
                 "was sent (12002)")},
        };
        for (const Case& c : cases) {
            QTemporaryDir remote;
            LocalServer server(QStringLiteral("ftp_server.py"),
                               QStringList{QStringLiteral("--root"), remote.path()} + c.server);
            QVERIFY(server.port() > 0);
            setSharing("FTP", "Server", server.host());
            setSharing("FTP", "RequestTimeout", QLatin1String(c.timeout));
            writeFile(root(QStringLiteral("kits/kit.zip")), QByteArray(c.size, 'k'));
            dialogs_.clear();
            open(false);
            uploadWithTheButton({QStringLiteral("kit.zip")});
            QVERIFY2(!dialogs_.messages().isEmpty(), c.what);
            QString message = c.message, status = c.status;
            if (message.contains(QStringLiteral("%1"))) {
                // The seconds waited are the server's to decide; the words are not.
                const QString seconds =
                    dialogs_.messages().first().section(QStringLiteral(" in the "), 1).section(QLatin1Char(' '), 0, 0);
                QVERIFY2(seconds.toInt() > 0, qPrintable(dialogs_.messages().first()));
                message = message.arg(seconds);
                status = status.arg(seconds);
            }
            QCOMPARE(dialogs_.messages().first(), message);
            QCOMPARE(lastMessage(), QStringLiteral("These files were not uploaded: kit.zip"));
            QCOMPARE(window_->lblStatus->text(), status);
            verifyTextsFit();
            QCOMPARE(remoteFiles(remote), QStringList());
            QCOMPARE(store_->getSetting(QStringLiteral("NOSE"), QStringLiteral("YQUE"), QStringLiteral("MITE")),
                     QString());
            delete window_;
        }
    }

    // A refused log-on is a failed upload too.
    void aRefusedLogOnIsAFailedUpload() {
        writeFile(root(QStringLiteral("kits/kit.zip")), "zip");
        open();
        ftp_->failures[QStringLiteral("DIR")] = {ftperror::loginRefused, QStringLiteral("530 Authentication failed.")};
        uploadWithTheButton({QStringLiteral("kit.zip")});
        QCOMPARE(window_->lblStatus->text(),
                 QStringLiteral("Upload failed: The server refused the user name or password (12014)"));
        QCOMPARE(ftp_->commands.count(QStringLiteral("DIR")), 1);
        QVERIFY(!ftp_->commands.join(QLatin1Char(' ')).contains(QStringLiteral("PUT")));
    }

    // The connection drops during the first of three files: the other two are still sent, on a new
    // connection to the same folder, and only the first is reported.
    void aDroppedConnectionDoesNotEndTheRun() {
        QTemporaryDir remote;
        LocalServer server(QStringLiteral("ftp_server.py"),
                           {QStringLiteral("--root"), remote.path(), QStringLiteral("--throttle"),
                            QStringLiteral("400000"), QStringLiteral("--drop-after"), QStringLiteral("100000")});
        QVERIFY(server.port() > 0);
        setSharing("FTP", "Server", server.host());
        writeFile(root(QStringLiteral("kits/a.zip")), QByteArray(600000, 'a'));
        writeFile(root(QStringLiteral("kits/b.zip")), "second kit");
        writeFile(root(QStringLiteral("kits/c.zip")), "third kit");
        open(false);
        uploadWithTheButton({QStringLiteral("a.zip"), QStringLiteral("b.zip"), QStringLiteral("c.zip")});
        QVERIFY2(dialogs_.messages().first().startsWith(
                     QStringLiteral("The server closed the connection during the upload (12030).\n")),
                 qPrintable(dialogs_.messages().first()));
        QCOMPARE(lastMessage(), QStringLiteral("These files were not uploaded: a.zip"));
        QCOMPARE(remoteFiles(remote), (QStringList{QStringLiteral("b.zip"), QStringLiteral("c.zip")}));
        QCOMPARE(readFile(remote.filePath(QStringLiteral("c.zip"))), QByteArray("third kit"));
        QCOMPARE(window_->lblStatus->text(),
                 QStringLiteral("Upload failed: The server closed the connection during the upload (12030)"));
        // Something was sent: the pause starts.
        QCOMPARE(store_->getSetting(QStringLiteral("NOSE"), QStringLiteral("YQUE"), QStringLiteral("MITE")),
                 sharing::uploadTimeText(testNow));
    }

    // Names that would show as other names never reach the remote list.
    void misleadingRemoteNamesAreLeftOut() {
        QTemporaryDir remote;
        const QString listing = root(QStringLiteral("listing"));
        writeFile(listing, "type=file;size=3; \xe2\x80\xae"
                           "evil\xe2\x80\xacpiz.exe\r\ntype=file;size=3; tab\tkit.zip\r\n"
                           "type=dir; \xe2\x81\xa6kits\xe2\x81\xa9\r\ntype=file;size=3; kit.zip\r\n");
        LocalServer server(QStringLiteral("ftp_server.py"),
                           {QStringLiteral("--root"), remote.path(), QStringLiteral("--listing"), listing});
        QVERIFY(server.port() > 0);
        setSharing("FTP", "Server", server.host());
        open(false);
        logOn();
        QTRY_COMPARE(window_->lstRemoteFile->count(), 1);
        QCOMPARE(window_->lstRemoteFile->item(0)->text(), QStringLiteral("kit.zip"));
    }

    // The window's texts stay inside their labels, the status frame's included.
    void textsFitTheirLabels() {
        writeFile(root(QStringLiteral("kits/a kit with a rather long name.zip")), "zip");
        open();
        verifyTextsFit();
        ftp_->failures[QStringLiteral("PUT")] = {ftperror::timeout, QStringLiteral("slow")};
        uploadWithTheButton({QStringLiteral("a kit with a rather long name.zip")});
        QCOMPARE(window_->lblStatus->text(),
                 QStringLiteral("Upload failed: The server did not answer in time (12002)"));
        verifyTextsFit();
        logOn();
        QCOMPARE(window_->lblSecurity->text(), QStringLiteral("Not encrypted: the password was sent in clear"));
        verifyTextsFit();
        for (QWidget* tab : {window_->SSTab1->widget(1), window_->SSTab1->widget(2)}) {
            window_->SSTab1->setCurrentWidget(tab);
            verifyTextsFit();
        }
    }

    void closingDuringAWaitWaitsForIt() {
        open();
        logOn();
        ftp_->hold = true;
        // End Program while CDUP's handler waits: the window goes once the handler has returned.
        QTimer::singleShot(0, this, [this] { QTest::mouseClick(window_->Command26, Qt::LeftButton); });
        QTest::mouseClick(window_->cmdUpFolder, Qt::LeftButton);
        QVERIFY(window_);
        QVERIFY(!window_->isVisible());
        QTRY_VERIFY(window_.isNull());
    }
};

int main(int argc, char** argv) {
    // The program's own start: the page view as it starts for the user running the tests.
    preparePageEngine();
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    SharingWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "sharing_window_qtest.moc"
