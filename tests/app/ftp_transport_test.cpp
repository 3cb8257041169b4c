// The libcurl FTP client against a real FTP server on 127.0.0.1: folders, files, sizes,
// binary-exact uploads, refused log-ons, dropped connections, silent servers and FTPS.
#include "apptesthelpers.h"
#include "localservers.h"
#include "sharing/curl_ftp_transport.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace lw;
using lwtest::LocalServer;

namespace {

// What one command gave: its states in order, its reply if it completed, and the code and text
// read at the moment of the error. Both flags stay false if the command ended without either
// state, as after a wait that ran out.
struct Outcome {
    QList<int> states;
    bool completed = false;
    bool failed = false;
    int code = 0;
    QString info;
    QString reply;
};

// Runs one command to its end as the window would see it.
Outcome execute(FtpTransport& transport, const QString& command) {
    Outcome outcome;
    QEventLoop loop;
    // Both links are made before Execute, so states signalled while it is still running are
    // recorded too. The code and text are read inside the handler, while the transport is still in
    // the error state.
    const auto stateLink = QObject::connect(&transport, &FtpTransport::StateChanged, [&](int state) {
        outcome.states << state;
        if (state == ftpstate::error) {
            outcome.failed = true;
            outcome.code = transport.ResponseCode();
            outcome.info = transport.ResponseInfo();
        }
        if (state == ftpstate::completed) {
            outcome.completed = true;
            // The reply is drained in small pieces until an empty one comes, so a listing of any
            // length also tests that the pieces join up without loss or repetition.
            for (QString chunk = transport.GetChunk(4); !chunk.isEmpty(); chunk = transport.GetChunk(4))
                outcome.reply += chunk;
        }
    });
    const auto idleLink = QObject::connect(&transport, &FtpTransport::idle, &loop, &QEventLoop::quit);
    // A limit on the wait, so a command that never goes idle fails the test instead of hanging it.
    // The loop is the timer's context object: once it is destroyed the timer no longer fires, so
    // one command's limit cannot cut short the next command's wait.
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    transport.Execute(command);
    // A command that is already over when Execute returns, such as one refused locally, has no
    // idle signal left to give. Entering the loop for it would sit out the full 30 seconds.
    if (transport.StillExecuting()) loop.exec();
    // The transport outlives this call, and the handler refers to the local outcome and loop. Left
    // connected, it would write to dead objects at the next command.
    QObject::disconnect(stateLink);
    QObject::disconnect(idleLink);
    // Fails when the 30-second limit ended the wait rather than the command itself.
    EXPECT_FALSE(transport.StillExecuting()) << command.toStdString();
    return outcome;
}

// Gives 300 rounds of all 256 byte values plus a mixed run of line ends, 300 * 260 = 78000 bytes.
// A transfer in text mode would rewrite some of the CR and LF bytes, and code that stops at a zero
// byte would cut the file short.
QByteArray everyByte() {
    QByteArray bytes;
    for (int round = 0; round < 300; ++round) {
        for (int b = 0; b < 256; ++b) bytes.append(char(b));
        bytes.append("\r\n\n\r");
    }
    return bytes;
}

// Each test gets its own served folder and its own client. Members are destroyed in reverse order,
// so the client goes first, then the server, and the folder last, when nobody uses it any more.
class FtpTransportTest : public ::testing::Test {
protected:
    // Starts a server on root_ and points the client at it. It can be called again within a test:
    // the new server replaces the old one. It also resets the password, TLS mode and time limit,
    // so a test that wants other values must set them after this call. CaFile and the client's
    // connection are left as they are, which is why the loops below call Cancel first.
    void start(const QStringList& extra = {}) {
        server_ = std::make_unique<LocalServer>(QStringLiteral("ftp_server.py"),
                                                QStringList{QStringLiteral("--root"), root_.path()} + extra);
        ASSERT_GT(server_->port(), 0);
        transport_.RemoteHost = server_->host();
        transport_.UserName = QStringLiteral("loomwright");
        transport_.Password = QStringLiteral("secret");
        transport_.Tls = TlsMode::Off;
        transport_.RequestTimeout = 10;
    }
    QString file(const QString& name) const { return root_.filePath(name); }

    QTemporaryDir root_;
    std::unique_ptr<LocalServer> server_;
    CurlFtpTransport transport_;
};

} // namespace

TEST_F(FtpTransportTest, WorksTheServersFolders) {
    // Five bytes, which is the 5 that SIZE must answer after the rename.
    ASSERT_TRUE(lwtest::writeAll(file(QStringLiteral("kit one.zip")), "12345"));
    ASSERT_TRUE(QDir(root_.path()).mkpath(QStringLiteral("public_html/inner")));
    start();

    Outcome listed = execute(transport_, QStringLiteral("DIR"));
    ASSERT_TRUE(listed.completed) << listed.info.toStdString();
    // Only the start of the sequence is checked here; StatesFollowTheConnection checks whole
    // sequences.
    EXPECT_EQ(listed.states.mid(0, 3), (QList<int>{ftpstate::resolving, ftpstate::resolved, ftpstate::connecting}));
    QStringList entries = listed.reply.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // The order of a listing is the server's choice, so the entries are sorted before they are
    // compared. A folder is told from a file by its trailing slash.
    entries.sort();
    EXPECT_EQ(entries, (QStringList{QStringLiteral("kit one.zip"), QStringLiteral("public_html/")}));

    EXPECT_TRUE(execute(transport_, QStringLiteral("MKDIR \"new kits\"")).completed);
    EXPECT_TRUE(QFileInfo(file(QStringLiteral("new kits"))).isDir());
    EXPECT_TRUE(execute(transport_, QStringLiteral("RENAME \"kit one.zip\" \"kit two.zip\"")).completed);
    EXPECT_TRUE(QFile::exists(file(QStringLiteral("kit two.zip"))));
    const Outcome size = execute(transport_, QStringLiteral("SIZE \"kit two.zip\""));
    EXPECT_EQ(size.reply, QStringLiteral("5"));
    EXPECT_TRUE(execute(transport_, QStringLiteral("DELETE \"kit two.zip\"")).completed);
    EXPECT_FALSE(QFile::exists(file(QStringLiteral("kit two.zip"))));
    // The folder is named with the trailing slash, just as a listing shows it, and the command
    // must still find it.
    EXPECT_TRUE(execute(transport_, QStringLiteral("RMDIR \"new kits/\"")).completed);
    EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("new kits"))));

    // Changing folders: later commands work in the new folder.
    EXPECT_TRUE(execute(transport_, QStringLiteral("CD \"/public_html\"")).completed);
    // An exact comparison: only the inner folder is listed, so neither the parent's entries nor
    // any for the folder itself or its parent come through.
    EXPECT_EQ(execute(transport_, QStringLiteral("DIR")).reply, QStringLiteral("inner/\r\n"));
    EXPECT_TRUE(execute(transport_, QStringLiteral("MKDIR \"made here\"")).completed);
    EXPECT_TRUE(QFileInfo(file(QStringLiteral("public_html/made here"))).isDir());
    EXPECT_TRUE(execute(transport_, QStringLiteral("CDUP")).completed);
    EXPECT_TRUE(execute(transport_, QStringLiteral("DIR")).reply.contains(QStringLiteral("public_html/\r\n")));

    // A folder that does not exist is the server's refusal, not a local error, so the code is
    // serverReply and the text begins with the server's own 550.
    const Outcome missing = execute(transport_, QStringLiteral("CD \"nowhere\""));
    EXPECT_TRUE(missing.failed);
    EXPECT_EQ(missing.code, ftperror::serverReply);
    EXPECT_TRUE(missing.info.startsWith(QStringLiteral("550"))) << missing.info.toStdString();
}

// The file name has a space in it, so this also covers quoted arguments for both the local path
// and the remote name.
TEST_F(FtpTransportTest, UploadsBinaryExact) {
    start();
    QTemporaryDir local;
    const QByteArray bytes = everyByte();
    const QString path = local.filePath(QStringLiteral("my kit.zip"));
    ASSERT_TRUE(lwtest::writeAll(path, bytes));
    // Logs on first, so the upload that follows runs on a connection that is already open.
    ASSERT_TRUE(execute(transport_, QStringLiteral("DIR")).completed);
    const Outcome put = execute(transport_, QStringLiteral("PUT \"") + path + QStringLiteral("\" \"my kit.zip\""));
    EXPECT_TRUE(put.completed) << put.info.toStdString();
    EXPECT_TRUE(put.states.contains(ftpstate::sending));
    EXPECT_EQ(lwtest::readAll(file(QStringLiteral("my kit.zip"))), bytes);
}

// States 1 to 4 come as the connection is made and only for a command that makes one: never
// "Connected" (4) before the server has greeted and accepted the log-on.
TEST_F(FtpTransportTest, StatesFollowTheConnection) {
    using namespace ftpstate;
    QTemporaryDir local;
    const QString kit = local.filePath(QStringLiteral("kit.zip"));
    ASSERT_TRUE(lwtest::writeAll(kit, "zip bytes"));
    // One command and the exact states it must give, in order, with nothing before, between or
    // after.
    struct Step {
        QString command;
        QList<int> states;
    };
    struct Case {
        const char* what;
        QStringList server;
        QString password;
        QList<Step> steps;
    };
    // The first four states belong to making the connection. The second DIR of the first case runs
    // on the kept connection and starts at requesting; after CLOSE the next DIR has to go through
    // all eight again.
    const QList<int> connectAndList{resolving,  resolved,  connecting, connected,
                                    requesting, receiving, received,   completed};
    // Both a wrong password and a silent server stop at connecting, so connected must not appear
    // in either.
    const QList<int> refused{resolving, resolved, connecting, error};
    const Case cases[] = {
        {"log on, then commands on the kept connection",
         {},
         QStringLiteral("secret"),
         {{QStringLiteral("DIR"), connectAndList},
          {QStringLiteral("PUT \"") + kit + QStringLiteral("\" \"kit.zip\""),
           {requesting, sending, receiving, received, completed}},
          {QStringLiteral("DIR"), {requesting, receiving, received, completed}},
          {QStringLiteral("CLOSE"), {closing, closed, completed}},
          {QStringLiteral("DIR"), connectAndList}}},
        {"log-on refused", {}, QStringLiteral("wrong"), {{QStringLiteral("DIR"), refused}}},
        {"server never greets",
         {QStringLiteral("--silent")},
         QStringLiteral("secret"),
         {{QStringLiteral("DIR"), refused}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Drops the connection to the previous case's server, so the first command of each case
        // has to connect anew and gives the connection states.
        transport_.Cancel();
        start(c.server);
        // Password and time limit are set after start, which puts back "secret" and 10 seconds.
        // Two seconds keep the silent server's case well below the 30-second limit in execute.
        transport_.Password = c.password;
        transport_.RequestTimeout = 2;
        for (const Step& step : c.steps) {
            SCOPED_TRACE(step.command.toStdString());
            EXPECT_EQ(execute(transport_, step.command).states, step.states);
        }
    }
}

TEST_F(FtpTransportTest, RefusedCommandsAndNamesThatCannotBeSent) {
    start();
    ASSERT_TRUE(execute(transport_, QStringLiteral("DIR")).completed);
    // A line break would start a second command on the control channel.
    const Outcome injected = execute(transport_, QStringLiteral("MKDIR \"x\r\nDELE y\""));
    EXPECT_TRUE(injected.failed);
    EXPECT_EQ(injected.code, ftperror::local);
    EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("x"))));
    // The local file cannot be opened, so the failure is on this side and must not be reported as
    // the server's.
    EXPECT_EQ(execute(transport_, QStringLiteral("PUT \"/nonexistent/a.zip\" \"a.zip\"")).code, ftperror::local);
}

// The log-on refusal has a code of its own, apart from serverReply, though it too comes from a
// reply of the server. The password that was tried must not turn up in the text shown.
TEST_F(FtpTransportTest, WrongPasswordIsALogOnError) {
    start();
    transport_.Password = QStringLiteral("wrong");
    const Outcome outcome = execute(transport_, QStringLiteral("DIR"));
    EXPECT_TRUE(outcome.failed);
    EXPECT_EQ(outcome.code, ftperror::loginRefused);
    EXPECT_TRUE(outcome.info.startsWith(QStringLiteral("530"))) << outcome.info.toStdString();
    EXPECT_FALSE(outcome.info.contains(QStringLiteral("wrong")));
}

// The listing succeeds first, so the drop hits an upload on a working connection and cannot be
// taken for a failure to connect.
TEST_F(FtpTransportTest, ADroppedConnectionIsReportedAs12030) {
    start({QStringLiteral("--drop-on-stor")});
    QTemporaryDir local;
    const QString path = local.filePath(QStringLiteral("a.zip"));
    ASSERT_TRUE(lwtest::writeAll(path, "zip"));
    ASSERT_TRUE(execute(transport_, QStringLiteral("DIR")).completed);
    const Outcome outcome = execute(transport_, QStringLiteral("PUT \"") + path + QStringLiteral("\" \"a.zip\""));
    EXPECT_TRUE(outcome.failed);
    EXPECT_EQ(outcome.code, ftperror::connectionLost) << outcome.info.toStdString();
}

// The server accepts the connection but sends no greeting, so only the client's own time limit can
// end the command. It is cut to 2 seconds here, well inside the 30 seconds execute waits.
TEST_F(FtpTransportTest, AServerThatNeverGreetsTimesOut) {
    start({QStringLiteral("--silent")});
    transport_.RequestTimeout = 2;
    const Outcome outcome = execute(transport_, QStringLiteral("DIR"));
    EXPECT_TRUE(outcome.failed);
    EXPECT_EQ(outcome.code, ftperror::timeout) << outcome.info.toStdString();
}

TEST_F(FtpTransportTest, FtpsWithTheServersCertificate) {
    QTemporaryDir keys;
    // The test never writes this file itself. The same path goes to the server with --tls and
    // later to CaFile, so the client is told to trust exactly the certificate the server uses.
    const QString cert = keys.filePath(QStringLiteral("server.pem"));
    ASSERT_TRUE(lwtest::writeAll(file(QStringLiteral("a.zip")), "zip"));
    start({QStringLiteral("--tls"), cert});
    // Set after start, which turns TLS off.
    transport_.Tls = TlsMode::Required;

    // Without the certificate the server is not trusted.
    const Outcome untrusted = execute(transport_, QStringLiteral("DIR"));
    EXPECT_TRUE(untrusted.failed);
    EXPECT_EQ(untrusted.code, ftperror::tls) << untrusted.info.toStdString();

    // Ends what is left of the failed attempt before the certificate is named, so the next DIR
    // makes its connection with CaFile in force.
    transport_.Cancel();
    transport_.CaFile = cert;
    const Outcome listed = execute(transport_, QStringLiteral("DIR"));
    EXPECT_TRUE(listed.completed) << listed.info.toStdString();
    EXPECT_EQ(listed.reply, QStringLiteral("a.zip\r\n"));
}

TEST_F(FtpTransportTest, CancelEndsACommandSilently) {
    start({QStringLiteral("--silent")});
    // Far longer than the test waits, so a time limit cannot be what ends the command; only Cancel
    // can.
    transport_.RequestTimeout = 30;
    QList<int> states;
    QObject::connect(&transport_, &FtpTransport::StateChanged, [&](int s) { states << s; });
    transport_.Execute(QStringLiteral("DIR"));
    EXPECT_TRUE(transport_.StillExecuting());
    transport_.Cancel();
    // Cancel takes effect at once: the client is idle before the event loop has run again.
    EXPECT_FALSE(transport_.StillExecuting());
    // Runs the event loop for a while, so that a late signal from the cancelled command would be
    // delivered and recorded before the checks.
    QTest::qWait(300);
    EXPECT_FALSE(states.contains(ftpstate::error));
    EXPECT_FALSE(states.contains(ftpstate::completed));
}

namespace {

// The files in a server folder, hidden ones included.
QStringList filesIn(const QString& folder) {
    // Hidden files count because an upload goes up under a temporary name first; a leftover whose
    // name starts with a dot would otherwise be missed.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// Both names are put in quotes, so paths with spaces stay one argument each.
QString putCommand(const QString& local, const QString& remote) {
    return QStringLiteral("PUT \"") + local + QStringLiteral("\" \"") + remote + QLatin1Char('"');
}

} // namespace

// RequestTimeout counts seconds without progress: an upload slower than that goes on while
// bytes move, and one the server stops taking ends; neither leaves anything under the name.
TEST_F(FtpTransportTest, ASlowUploadCompletesAndAStalledOneEnds) {
    QTemporaryDir local;
    struct Case {
        const char* what;
        QStringList server;
        int size;
        bool completes;
    };
    // The first file needs 200000 / 40000 = 5 seconds, more than twice the 2-second limit, yet
    // bytes keep moving. In the second the server stops after 60000 bytes, about 1.5 seconds in.
    // That file is 1500000 bytes so that network buffers do not swallow the rest and the client is
    // still sending when progress stops.
    const Case cases[] = {
        {"40000 bytes a second: five seconds for the file",
         {QStringLiteral("--throttle"), QStringLiteral("40000")},
         200000,
         true},
        {"the server stops reading part-way",
         {QStringLiteral("--throttle"), QStringLiteral("40000"), QStringLiteral("--stall-after"),
          QStringLiteral("60000")},
         1500000,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray bytes = lwtest::patterned(c.size);
        const QString kit = local.filePath(QStringLiteral("kit.zip"));
        ASSERT_TRUE(lwtest::writeAll(kit, bytes));
        transport_.Cancel();
        // Removes the last case's files so that the listing checks see only this one's. The folder
        // itself goes as well, so it has to be made again before a server is started on it.
        QDir(root_.path()).removeRecursively();
        QDir().mkpath(root_.path());
        start(c.server);
        transport_.RequestTimeout = 2;
        ASSERT_TRUE(execute(transport_, QStringLiteral("DIR")).completed);
        QElapsedTimer clock;
        clock.start();
        const Outcome put = execute(transport_, putCommand(kit, QStringLiteral("kit.zip")));
        if (c.completes) {
            EXPECT_TRUE(put.completed) << put.info.toStdString() << " " << put.code;
            // Longer than the 2-second limit, which proves the limit does not apply to the whole
            // transfer. The bound is below the nominal 5 seconds because timing varies.
            EXPECT_GT(clock.elapsed(), 3000);
            EXPECT_EQ(lwtest::readAll(file(QStringLiteral("kit.zip"))), bytes);
            EXPECT_EQ(filesIn(root_.path()), QStringList{QStringLiteral("kit.zip")});
        } else {
            EXPECT_TRUE(put.failed);
            EXPECT_EQ(put.code, ftperror::timeout);
            EXPECT_EQ(transport_.ResponseReason(), QStringLiteral("The upload made no progress for 2 seconds"));
            // The reason says it all; the transfer library's own line is not added.
            EXPECT_EQ(put.info, QString());
            // A loose upper bound: the stall must end the command by the client's own limit, not
            // by the 30 seconds in execute.
            EXPECT_LT(clock.elapsed(), 15000);
            EXPECT_EQ(filesIn(root_.path()), QStringList());
        }
    }
}

// A connection dropped part-way through an upload leaves no part of the file under its name
// (nor the temporary it went under), and the next attempt succeeds.
TEST_F(FtpTransportTest, ADroppedUploadLeavesNothingAndARetryWorks) {
    QTemporaryDir local;
    // Large enough to outlast the drop: at 400000 bytes a second the file takes 1.5 seconds, and
    // the connection goes after the first 100000 bytes.
    const QByteArray bytes = lwtest::patterned(600000);
    const QString kit = local.filePath(QStringLiteral("kit.zip"));
    ASSERT_TRUE(lwtest::writeAll(kit, bytes));
    start({QStringLiteral("--throttle"), QStringLiteral("400000"), QStringLiteral("--drop-after"),
           QStringLiteral("100000")});
    ASSERT_TRUE(execute(transport_, QStringLiteral("DIR")).completed);
    const Outcome dropped = execute(transport_, putCommand(kit, QStringLiteral("kit.zip")));
    EXPECT_TRUE(dropped.failed);
    EXPECT_EQ(dropped.code, ftperror::connectionLost) << dropped.info.toStdString();
    EXPECT_EQ(transport_.ResponseReason(), QStringLiteral("The server closed the connection during the upload"));
    EXPECT_EQ(filesIn(root_.path()), QStringList());

    // The same server is still running and this upload passes the 100000 mark again, so the test
    // relies on the server dropping only one connection. The client has to log on again by itself,
    // with no command in between.
    const Outcome again = execute(transport_, putCommand(kit, QStringLiteral("kit.zip")));
    EXPECT_TRUE(again.completed) << again.info.toStdString();
    EXPECT_EQ(filesIn(root_.path()), QStringList{QStringLiteral("kit.zip")});
    EXPECT_EQ(lwtest::readAll(file(QStringLiteral("kit.zip"))), bytes);
}

// A command the server never answers times out; the commands after it still act in the folder
// the user chose.
TEST_F(FtpTransportTest, AfterATimeoutCommandsStayInTheChosenFolder) {
    // The same name lies in both folders with different contents, so a DELETE that acted in the
    // wrong folder would show. No folder is made here: the test relies on writeAll creating sub.
    ASSERT_TRUE(lwtest::writeAll(file(QStringLiteral("sub/f.zip")), "old"));
    ASSERT_TRUE(lwtest::writeAll(file(QStringLiteral("f.zip")), "root's own"));
    QTemporaryDir local;
    const QString kit = local.filePath(QStringLiteral("new.zip"));
    ASSERT_TRUE(lwtest::writeAll(kit, "new kit"));
    const QString log = local.filePath(QStringLiteral("commands.log"));
    // An upload asks for the size it left, so the command that goes unanswered is another.
    start({QStringLiteral("--silent-command"), QStringLiteral("MKD"), QStringLiteral("--log"), log});
    transport_.RequestTimeout = 3;
    ASSERT_TRUE(execute(transport_, QStringLiteral("DIR")).completed);
    ASSERT_TRUE(execute(transport_, QStringLiteral("CD \"sub\"")).completed);
    const Outcome made = execute(transport_, QStringLiteral("MKDIR \"new\""));
    EXPECT_TRUE(made.failed);
    EXPECT_EQ(made.code, ftperror::timeout);

    // If the client connects again after the timeout, the log-on starts in the root, where f.zip
    // also exists. The folder chosen with CD must be applied again, or the wrong file would be
    // deleted.
    EXPECT_TRUE(execute(transport_, QStringLiteral("DELETE \"f.zip\"")).completed);
    EXPECT_TRUE(execute(transport_, putCommand(kit, QStringLiteral("new.zip"))).completed);
    EXPECT_EQ(filesIn(file(QStringLiteral("sub"))), QStringList{QStringLiteral("new.zip")});
    EXPECT_EQ(lwtest::readAll(file(QStringLiteral("f.zip"))), QByteArray("root's own"));
    const QStringList sent = QString::fromUtf8(lwtest::readAll(log)).split(QLatin1Char('\n'));
    // The server's log shows how the folder is kept: names go out as full paths, so they do not
    // depend on the server's idea of the current folder. RNTO appears because an upload is renamed
    // to its real name at the end.
    EXPECT_TRUE(sent.contains(QStringLiteral("DELE /sub/f.zip"))) << sent.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(sent.contains(QStringLiteral("RNTO /sub/new.zip"))) << sent.join(QLatin1Char('|')).toStdString();
}

// A listing without end, or one that drips, fails with a message; the client goes on working.
TEST_F(FtpTransportTest, AListingHasASizeAndATimeLimit) {
    struct Case {
        const char* what;
        QString mode;
        int code;
        QString reason;
    };
    // The endless listing is stopped by its size and counts as a bad reply from the server. The
    // dripping one sends a byte every 0.4 seconds, so a limit on time without progress, 2 seconds
    // here, would never end it; a separate limit of 4 seconds on the whole listing does.
    const Case cases[] = {
        {"endless", QStringLiteral("--endless-listing"), ftperror::serverReply,
         QStringLiteral("The folder listing is too large")},
        {"a byte every 0.4 s", QStringLiteral("--drip-listing"), ftperror::timeout,
         QStringLiteral("The folder listing did not arrive within 4 seconds")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        transport_.Cancel();
        start({c.mode});
        transport_.RequestTimeout = 2;
        QElapsedTimer clock;
        clock.start();
        const Outcome listed = execute(transport_, QStringLiteral("DIR"));
        EXPECT_TRUE(listed.failed);
        EXPECT_EQ(listed.code, c.code) << listed.info.toStdString();
        EXPECT_EQ(transport_.ResponseReason(), c.reason);
        EXPECT_LT(clock.elapsed(), 10000);
        // The client must be idle again after giving up on a listing that the server is still
        // sending.
        EXPECT_FALSE(transport_.StillExecuting());
    }
}

// Names as the server holds them or not at all: a lone CR inside a name, or bytes that are not
// UTF-8, leave the entry out, in MLSD and in LIST replies alike.
TEST_F(FtpTransportTest, ListedNamesAreWhatTheServerHolds) {
    QTemporaryDir local;
    struct Case {
        const char* what;
        QStringList server;
        QByteArray listing;
    };
    // Each listing holds one acceptable entry, good.zip, placed last, so a bad entry must be
    // skipped without ending the reading of the list. The bytes ff and fe occur nowhere in valid
    // UTF-8. The literals are split before "evil" because a hex escape takes every hex digit that
    // follows, and the e would become part of it.
    const Case cases[] = {
        {"MLSD",
         {},
         "type=file;size=3; cr\rinside.zip\r\ntype=file;size=3; bad\xff.zip\r\ntype=file;size=3; good.zip\r\n"},
        // Names that would show as other names: a tab, and marks that turn text around
        // (U+202E ... U+202C shows "evil.exe" as "exe.live", U+2066 and U+2069 isolate).
        {"MLSD, shown as another name",
         {},
         "type=file;size=3; tab\tname.zip\r\ntype=file;size=3; \xe2\x80\xae"
         "evil\xe2\x80\xacpiz.exe\r\n"
         "type=file;size=3; \xe2\x81\xa6kit\xe2\x81\xa9.zip\r\ntype=file;size=3; good.zip\r\n"},
        {"LIST, shown as another name",
         {QStringLiteral("--no-mlsd")},
         "-rw-r--r-- 1 u g 3 Jan 01 10:00 tab\tname.zip\r\n"
         "-rw-r--r-- 1 u g 3 Jan 01 10:00 \xe2\x80\xae"
         "evil\xe2\x80\xacpiz.exe\r\n"
         "-rw-r--r-- 1 u g 3 Jan 01 10:00 good.zip\r\n"},
        {"LIST",
         {QStringLiteral("--no-mlsd")},
         "-rw-r--r-- 1 u g 3 Jan 01 10:00 cr\rinside.zip\r\n-rw-r--r-- 1 u g 3 Jan 01 10:00 bad\xfe.zip\r\n"
         "-rw-r--r-- 1 u g 3 Jan 01 10:00 good.zip\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        transport_.Cancel();
        const QString listing = local.filePath(QStringLiteral("listing"));
        ASSERT_TRUE(lwtest::writeAll(listing, c.listing));
        // The listing file is rewritten for each case before the server that serves it starts.
        start(QStringList{QStringLiteral("--listing"), listing} + c.server);
        const Outcome listed = execute(transport_, QStringLiteral("DIR"));
        ASSERT_TRUE(listed.completed) << listed.info.toStdString();
        // The unwanted entries are left out altogether, not shown in a cleaned-up form, and they
        // do not make the command fail.
        EXPECT_EQ(listed.reply, QStringLiteral("good.zip\r\n"));
    }
}

// Only digits that fit in 63 bits are a size.
TEST_F(FtpTransportTest, SizeRepliesAreChecked) {
    ASSERT_TRUE(lwtest::writeAll(file(QStringLiteral("a.zip")), "zip"));
    struct Case {
        QString reply;
        QString size; // empty: an error
    };
    // 18446744073709551617 is 2^64 + 1, which would wrap round to 1 in 64-bit arithmetic and look
    // like a real size. The other bad replies have a minus sign, text after the digits, or no
    // digits at all.
    const Case cases[] = {
        {QStringLiteral("213 42"), QStringLiteral("42")},
        {QStringLiteral("213 -1"), QString()},
        {QStringLiteral("213 18446744073709551617"), QString()},
        {QStringLiteral("213 5\\rDELE x"), QString()},
        {QStringLiteral("213 "), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply.toStdString());
        transport_.Cancel();
        start({QStringLiteral("--size-reply"), c.reply});
        ASSERT_TRUE(execute(transport_, QStringLiteral("DIR")).completed);
        const Outcome size = execute(transport_, QStringLiteral("SIZE \"a.zip\""));
        if (!c.size.isEmpty()) {
            EXPECT_TRUE(size.completed);
            // The file really holds 3 bytes, so 42 can only have come from the server's reply.
            EXPECT_EQ(size.reply, c.size);
        } else {
            EXPECT_TRUE(size.failed);
            EXPECT_EQ(size.code, ftperror::serverReply);
            EXPECT_EQ(transport_.ResponseReason(), QStringLiteral("The server gave no valid size for a.zip"));
        }
    }
}

// A server that answers 226 for less than it was sent, or cannot say what it holds: the file is
// not sent, its temporary goes, and the reason names what the server kept.
TEST_F(FtpTransportTest, AnUploadIsSentOnlyWhenTheServerHoldsItAll) {
    QTemporaryDir local;
    const QString kit = local.filePath(QStringLiteral("kit.zip"));
    ASSERT_TRUE(lwtest::writeAll(kit, lwtest::patterned(50000)));
    struct Case {
        const char* what;
        QStringList server;
        QString reason;
        QString info;
    };
    // In the first case the server gave a number, so the reason can name both sizes, and there is
    // no refusal to quote. In the other two the size stays unknown, and the server's own reply is
    // passed on as the text.
    const Case cases[] = {
        {"the server keeps 1000 bytes and answers 226",
         {QStringLiteral("--short-store"), QStringLiteral("1000")},
         QStringLiteral("The server holds 1000 of the file's 50000 bytes"),
         QString()},
        {"the server knows no SIZE",
         {QStringLiteral("--size-reply"), QStringLiteral("502 SIZE not implemented")},
         QStringLiteral("The server could not confirm the size of the upload"),
         QStringLiteral("502 SIZE not implemented")},
        {"the server answers SIZE with no number",
         {QStringLiteral("--size-reply"), QStringLiteral("213 plenty")},
         QStringLiteral("The server could not confirm the size of the upload"),
         QStringLiteral("213 plenty")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        transport_.Cancel();
        // Gives each case an empty folder, made again because the removal takes the folder itself.
        QDir(root_.path()).removeRecursively();
        QDir().mkpath(root_.path());
        start(c.server);
        ASSERT_TRUE(execute(transport_, QStringLiteral("DIR")).completed);
        const Outcome put = execute(transport_, putCommand(kit, QStringLiteral("kit.zip")));
        EXPECT_TRUE(put.failed);
        EXPECT_EQ(put.code, ftperror::serverReply);
        EXPECT_EQ(transport_.ResponseReason(), c.reason);
        EXPECT_EQ(put.info, c.info);
        // Neither kit.zip nor its temporary may remain: a short file under the real name would
        // look like a finished upload.
        EXPECT_EQ(filesIn(root_.path()), QStringList());
    }
}

// Every byte handed over, and the server never confirms: the reason says what was waited for and
// for how long, without the transfer library's line.
TEST_F(FtpTransportTest, AnUnconfirmedUploadSaysWhatWasWaitedFor) {
    QTemporaryDir local;
    const QString kit = local.filePath(QStringLiteral("kit.zip"));
    // Small enough to be handed over whole to the network buffers although the server reads only
    // 1000 bytes. What runs out is therefore the wait for the confirmation, not the sending,
    // unlike the 1500000-byte file in the stalled upload above.
    ASSERT_TRUE(lwtest::writeAll(kit, lwtest::patterned(30000)));
    start({QStringLiteral("--stall-after"), QStringLiteral("1000")});
    transport_.RequestTimeout = 1;
    ASSERT_TRUE(execute(transport_, QStringLiteral("DIR")).completed);
    QElapsedTimer clock;
    clock.start();
    const Outcome put = execute(transport_, putCommand(kit, QStringLiteral("kit.zip")));
    // Read straight after the command, before the checks, so that it measures only the upload and
    // the wait.
    const qint64 waited = clock.elapsed();
    EXPECT_TRUE(put.failed);
    EXPECT_EQ(put.code, ftperror::timeout);
    EXPECT_EQ(put.info, QString());
    const QRegularExpression said(
        QStringLiteral("^The server did not confirm the upload in the (\\d+) seconds after its last byte was sent$"));
    const QRegularExpressionMatch match = said.match(transport_.ResponseReason());
    // Must stop the test here: without a match the captured text is empty and would be read as 0
    // seconds.
    ASSERT_TRUE(match.hasMatch()) << transport_.ResponseReason().toStdString();
    // The reason gives whole seconds, so it is compared with the measured time loosely: a stated 1
    // second passes for a wait of up to 2.5 seconds.
    EXPECT_NEAR(match.captured(1).toInt() * 1000.0, double(waited), 1500.0);
    EXPECT_EQ(filesIn(root_.path()), QStringList());
}

// A server that refuses part-way (its reply on the control connection, the data connection
// reset): the refusal is what the user reads, with the password masked.
TEST_F(FtpTransportTest, ARefusalPartwayIsReportedAsTheServerGaveIt) {
    QTemporaryDir local;
    const QString kit = local.filePath(QStringLiteral("kit.zip"));
    struct Case {
        const char* what;
        int size;
        QString after; // bytes the server reads before it refuses
        QString reply;
        QString shown;
    };
    // At 400000 bytes a second the large file takes 1.5 seconds, so a refusal after 100000 bytes
    // comes while the client is still sending. The 50000-byte file is already in the network
    // buffers when the server refuses after 1000. The mask has eight stars for the six letters of
    // "secret", so it does not give away the length.
    const Case cases[] = {
        {"while the file still goes", 600000, QStringLiteral("100000"),
         QStringLiteral("452 Insufficient storage space"), QStringLiteral("452 Insufficient storage space")},
        {"with the password in it", 600000, QStringLiteral("100000"),
         QStringLiteral("552 quota of loomwright:secret exceeded"),
         QStringLiteral("552 quota of loomwright:******** exceeded")},
        // The whole file is on its way when the refusal comes: it is the reply to the transfer.
        {"once the whole file is on its way", 50000, QStringLiteral("1000"),
         QStringLiteral("452 Insufficient storage space"), QStringLiteral("452 Insufficient storage space")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(lwtest::writeAll(kit, lwtest::patterned(c.size)));
        transport_.Cancel();
        start({QStringLiteral("--throttle"), QStringLiteral("400000"), QStringLiteral("--refuse-after"), c.after,
               QStringLiteral("--refuse-reply"), c.reply});
        ASSERT_TRUE(execute(transport_, QStringLiteral("DIR")).completed);
        const Outcome put = execute(transport_, putCommand(kit, QStringLiteral("kit.zip")));
        EXPECT_TRUE(put.failed);
        EXPECT_EQ(put.code, ftperror::serverReply);
        // The reason and code are the same at whatever point the refusal comes; only the quoted
        // reply differs. The broken data connection must not be reported as a lost connection.
        EXPECT_EQ(transport_.ResponseReason(), QStringLiteral("The server refused the upload"));
        EXPECT_EQ(put.info, c.shown);
        EXPECT_EQ(filesIn(root_.path()), QStringList());
        // The next file goes up on a new connection.
        const QString small = local.filePath(QStringLiteral("small.zip"));
        // Five bytes, below the smallest refusal mark of 1000, so the same server takes this file.
        ASSERT_TRUE(lwtest::writeAll(small, "small"));
        EXPECT_TRUE(execute(transport_, putCommand(small, QStringLiteral("small.zip"))).completed);
        EXPECT_EQ(filesIn(root_.path()), QStringList{QStringLiteral("small.zip")});
        // The folder is not cleared between cases here, and the next case expects it empty after
        // its refusal.
        QFile::remove(file(QStringLiteral("small.zip")));
    }
}

// The window cancels after a dropped connection; the next file still goes to the folder the
// connection was in.
TEST_F(FtpTransportTest, AfterADropTheNextUploadGoesToTheSameFolder) {
    ASSERT_TRUE(QDir(root_.path()).mkpath(QStringLiteral("kits")));
    QTemporaryDir local;
    const QString big = local.filePath(QStringLiteral("big.zip"));
    // Five bytes, well short of the 100000 at which the server drops a connection.
    const QString small = local.filePath(QStringLiteral("small.zip"));
    ASSERT_TRUE(lwtest::writeAll(big, lwtest::patterned(600000)));
    ASSERT_TRUE(lwtest::writeAll(small, "small"));
    start({QStringLiteral("--throttle"), QStringLiteral("400000"), QStringLiteral("--drop-after"),
           QStringLiteral("100000")});
    ASSERT_TRUE(execute(transport_, QStringLiteral("DIR")).completed);
    ASSERT_TRUE(execute(transport_, QStringLiteral("CD \"kits\"")).completed);
    EXPECT_EQ(execute(transport_, putCommand(big, QStringLiteral("big.zip"))).code, ftperror::connectionLost);
    // Cancel ends the connection but must keep the folder chosen with CD, since no CD is sent
    // before the next upload.
    transport_.Cancel();
    const Outcome next = execute(transport_, putCommand(small, QStringLiteral("small.zip")));
    EXPECT_TRUE(next.completed) << next.info.toStdString();
    EXPECT_EQ(filesIn(file(QStringLiteral("kits"))), QStringList{QStringLiteral("small.zip")});
    // Only files are listed, so the kits folder does not count; small.zip here would mean the
    // client had fallen back to the root.
    EXPECT_EQ(filesIn(root_.path()), QStringList());
}
