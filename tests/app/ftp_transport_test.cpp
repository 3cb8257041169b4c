// The libcurl FTP client against a real FTP server on 127.0.0.1: folders, files, sizes,
// binary-exact uploads, refused log-ons, dropped connections, silent servers and FTPS.
#include "apptesthelpers.h"
#include "localservers.h"
#include "sharing/curl_ftp_transport.h"

#include <QEventLoop>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace lw;
using lwtest::LocalServer;

namespace {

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
    const auto stateLink = QObject::connect(&transport, &FtpTransport::StateChanged, [&](int state) {
        outcome.states << state;
        if (state == ftpstate::error) {
            outcome.failed = true;
            outcome.code = transport.ResponseCode();
            outcome.info = transport.ResponseInfo();
        }
        if (state == ftpstate::completed) {
            outcome.completed = true;
            for (QString chunk = transport.GetChunk(4); !chunk.isEmpty(); chunk = transport.GetChunk(4))
                outcome.reply += chunk;
        }
    });
    const auto idleLink = QObject::connect(&transport, &FtpTransport::idle, &loop, &QEventLoop::quit);
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    transport.Execute(command);
    if (transport.StillExecuting()) loop.exec();
    QObject::disconnect(stateLink);
    QObject::disconnect(idleLink);
    EXPECT_FALSE(transport.StillExecuting()) << command.toStdString();
    return outcome;
}

QByteArray everyByte() {
    QByteArray bytes;
    for (int round = 0; round < 300; ++round) {
        for (int b = 0; b < 256; ++b) bytes.append(char(b));
        bytes.append("\r\n\n\r");
    }
    return bytes;
}

class FtpTransportTest : public ::testing::Test {
protected:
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
    ASSERT_TRUE(lwtest::writeAll(file(QStringLiteral("kit one.zip")), "12345"));
    ASSERT_TRUE(QDir(root_.path()).mkpath(QStringLiteral("public_html/inner")));
    start();

    Outcome listed = execute(transport_, QStringLiteral("DIR"));
    ASSERT_TRUE(listed.completed) << listed.info.toStdString();
    EXPECT_EQ(listed.states.mid(0, 3), (QList<int>{ftpstate::resolving, ftpstate::resolved, ftpstate::connecting}));
    QStringList entries = listed.reply.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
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
    EXPECT_TRUE(execute(transport_, QStringLiteral("RMDIR \"new kits/\"")).completed);
    EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("new kits"))));

    // Changing folders: later commands work in the new folder.
    EXPECT_TRUE(execute(transport_, QStringLiteral("CD \"/public_html\"")).completed);
    EXPECT_EQ(execute(transport_, QStringLiteral("DIR")).reply, QStringLiteral("inner/\r\n"));
    EXPECT_TRUE(execute(transport_, QStringLiteral("MKDIR \"made here\"")).completed);
    EXPECT_TRUE(QFileInfo(file(QStringLiteral("public_html/made here"))).isDir());
    EXPECT_TRUE(execute(transport_, QStringLiteral("CDUP")).completed);
    EXPECT_TRUE(execute(transport_, QStringLiteral("DIR")).reply.contains(QStringLiteral("public_html/\r\n")));

    const Outcome missing = execute(transport_, QStringLiteral("CD \"nowhere\""));
    EXPECT_TRUE(missing.failed);
    EXPECT_EQ(missing.code, ftperror::serverReply);
    EXPECT_TRUE(missing.info.startsWith(QStringLiteral("550"))) << missing.info.toStdString();
}

TEST_F(FtpTransportTest, UploadsBinaryExact) {
    start();
    QTemporaryDir local;
    const QByteArray bytes = everyByte();
    const QString path = local.filePath(QStringLiteral("my kit.zip"));
    ASSERT_TRUE(lwtest::writeAll(path, bytes));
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
    const QList<int> connectAndList{resolving,  resolved,  connecting, connected,
                                    requesting, receiving, received,   completed};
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
        transport_.Cancel();
        start(c.server);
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
    EXPECT_EQ(execute(transport_, QStringLiteral("PUT \"/nonexistent/a.zip\" \"a.zip\"")).code, ftperror::local);
}

TEST_F(FtpTransportTest, WrongPasswordIsALogOnError) {
    start();
    transport_.Password = QStringLiteral("wrong");
    const Outcome outcome = execute(transport_, QStringLiteral("DIR"));
    EXPECT_TRUE(outcome.failed);
    EXPECT_EQ(outcome.code, ftperror::loginRefused);
    EXPECT_TRUE(outcome.info.startsWith(QStringLiteral("530"))) << outcome.info.toStdString();
    EXPECT_FALSE(outcome.info.contains(QStringLiteral("wrong")));
}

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

TEST_F(FtpTransportTest, AServerThatNeverGreetsTimesOut) {
    start({QStringLiteral("--silent")});
    transport_.RequestTimeout = 2;
    const Outcome outcome = execute(transport_, QStringLiteral("DIR"));
    EXPECT_TRUE(outcome.failed);
    EXPECT_EQ(outcome.code, ftperror::timeout) << outcome.info.toStdString();
}

TEST_F(FtpTransportTest, FtpsWithTheServersCertificate) {
    QTemporaryDir keys;
    const QString cert = keys.filePath(QStringLiteral("server.pem"));
    ASSERT_TRUE(lwtest::writeAll(file(QStringLiteral("a.zip")), "zip"));
    start({QStringLiteral("--tls"), cert});
    transport_.Tls = TlsMode::Required;

    // Without the certificate the server is not trusted.
    const Outcome untrusted = execute(transport_, QStringLiteral("DIR"));
    EXPECT_TRUE(untrusted.failed);
    EXPECT_EQ(untrusted.code, ftperror::tls) << untrusted.info.toStdString();

    transport_.Cancel();
    transport_.CaFile = cert;
    const Outcome listed = execute(transport_, QStringLiteral("DIR"));
    EXPECT_TRUE(listed.completed) << listed.info.toStdString();
    EXPECT_EQ(listed.reply, QStringLiteral("a.zip\r\n"));
}

TEST_F(FtpTransportTest, CancelEndsACommandSilently) {
    start({QStringLiteral("--silent")});
    transport_.RequestTimeout = 30;
    QList<int> states;
    QObject::connect(&transport_, &FtpTransport::StateChanged, [&](int s) { states << s; });
    transport_.Execute(QStringLiteral("DIR"));
    EXPECT_TRUE(transport_.StillExecuting());
    transport_.Cancel();
    EXPECT_FALSE(transport_.StillExecuting());
    QTest::qWait(300);
    EXPECT_FALSE(states.contains(ftpstate::error));
    EXPECT_FALSE(states.contains(ftpstate::completed));
}
