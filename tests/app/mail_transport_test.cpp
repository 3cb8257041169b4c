// Sending a kit by e-mail through a real SMTP sink on 127.0.0.1: recipients, subject, body,
// attachment bytes and name, a refusing server, and header values that cannot be sent.
#include "apptesthelpers.h"
#include "localservers.h"
#include "sharing/mail_transport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace lw;
using lwtest::LocalServer;

namespace {

class MailTransportTest : public ::testing::Test {
protected:
    void start(bool reject = false) {
        QStringList arguments{QStringLiteral("--out"), inbox_.path()};
        if (reject) arguments << QStringLiteral("--reject");
        server_ = std::make_unique<LocalServer>(QStringLiteral("smtp_sink.py"), arguments);
        ASSERT_GT(server_->port(), 0);
        settings_.smtpHost = QStringLiteral("127.0.0.1");
        settings_.smtpPort = server_->port();
        settings_.smtpTls = TlsMode::Off;
        settings_.mailFrom = QStringLiteral("player@example.org");
    }
    // The messages the sink received, decoded.
    QList<QJsonObject> received() const {
        QList<QJsonObject> messages;
        for (const QString& name : QDir(inbox_.path()).entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name))
            messages << QJsonDocument::fromJson(lwtest::readAll(inbox_.filePath(name))).object();
        return messages;
    }

    QTemporaryDir inbox_;
    QTemporaryDir local_;
    std::unique_ptr<LocalServer> server_;
    SharingSettings settings_;
};

} // namespace

TEST_F(MailTransportTest, SendsTheKitToEveryRecipient) {
    start();
    QByteArray zip;
    for (int i = 0; i < 70000; ++i) zip.append(char(i * 7));
    const QString path = local_.filePath(QStringLiteral("My Kit.zip"));
    ASSERT_TRUE(lwtest::writeAll(path, zip));
    const QString body = QStringLiteral("Home kit of my club\n.\n.hidden line\nend");

    const MailResult result = MailTransport(settings_).send(
        {{QStringLiteral("kits@turfhall.example"), QStringLiteral("editor@kitfans.example")},
         QStringLiteral("Kit for turfhall.example"),
         body,
         path});
    ASSERT_TRUE(result.sent) << result.error.toStdString();

    const QList<QJsonObject> messages = received();
    ASSERT_EQ(messages.size(), 1);
    const QJsonObject& m = messages[0];
    EXPECT_EQ(m[QStringLiteral("rcpt")].toArray(),
              (QJsonArray{QStringLiteral("kits@turfhall.example"), QStringLiteral("editor@kitfans.example")}));
    EXPECT_EQ(m[QStringLiteral("from")].toString(), QStringLiteral("player@example.org"));
    EXPECT_EQ(m[QStringLiteral("subject")].toString(), QStringLiteral("Kit for turfhall.example"));
    EXPECT_EQ(m[QStringLiteral("body")].toString().trimmed(), body);
    const QJsonArray attachments = m[QStringLiteral("attachments")].toArray();
    ASSERT_EQ(attachments.size(), 1);
    // Named by its base name alone: the user's folders stay private.
    EXPECT_EQ(attachments[0][QStringLiteral("name")].toString(), QStringLiteral("My Kit.zip"));
    EXPECT_EQ(attachments[0][QStringLiteral("sha256")].toString(),
              QString::fromLatin1(QCryptographicHash::hash(zip, QCryptographicHash::Sha256).toHex()));
}

TEST_F(MailTransportTest, FailuresAreReported) {
    start(true);
    const QString path = local_.filePath(QStringLiteral("kit.zip"));
    ASSERT_TRUE(lwtest::writeAll(path, "zip"));
    const QStringList to{QStringLiteral("kits@turfhall.example")};

    const MailResult refused = MailTransport(settings_).send({to, QStringLiteral("Kit for x"), QString(), path});
    EXPECT_FALSE(refused.sent);
    EXPECT_TRUE(refused.error.contains(QStringLiteral("550"))) << refused.error.toStdString();

    const QString from = settings_.mailFrom;
    const char* const header = "An address or the subject holds characters a mail header cannot carry.";
    const char* const fileName = "The file name holds characters a mail header cannot carry.";
    const auto controlNamed = [this](const QString& name) {
        const QString file = local_.filePath(name);
        EXPECT_TRUE(lwtest::writeAll(file, "zip"));
        return file;
    };
    struct Case {
        MailMessage message;
        QString from;       // the sender address of the settings
        const char* reason; // the start of the error
    } cases[] = {
        {{to, QStringLiteral("Kit\r\nBcc: someone@else"), QString(), path}, from, header},
        {{{QStringLiteral("a@b\r\nRCPT TO:<c@d>")}, QStringLiteral("Kit"), QString(), path}, from, header},
        {{to, QStringLiteral("Kit"), QString(), local_.filePath(QStringLiteral("missing.zip"))},
         from,
         "Cannot read the file "},
        {{{}, QStringLiteral("Kit"), QString(), path}, from, "No recipient."},
        // A sender that, sent as it is, would add a recipient of its own.
        {{to, QStringLiteral("Kit"), QString(), path}, QStringLiteral("me@example.org>\r\nRCPT TO:<c@d"), header},
        {{to, QStringLiteral("Kit"), QString(), path}, QStringLiteral("me@example.org\nBcc: c@d"), header},
        {{to, QStringLiteral("Kit"), QString(), path}, QStringLiteral("me@example.org\rBcc: c@d"), header},
        // Other control characters in an address or the subject.
        {{{QStringLiteral("kits@turfhall.example\t")}, QStringLiteral("Kit"), QString(), path}, from, header},
        {{to, QStringLiteral("Kit"), QString(), path}, QStringLiteral("me@example.org\x1b[2J"), header},
        {{to, QStringLiteral("Kit\x0b for x"), QString(), path}, from, header},
        // An attachment whose file name would bring lines into its part's headers.
        {{to, QStringLiteral("Kit"), QString(), controlNamed(QStringLiteral("kit\r\nX-Injected: yes\r\n.zip"))},
         from,
         fileName},
        {{to, QStringLiteral("Kit"), QString(), controlNamed(QStringLiteral("kit\n.\nQUIT.zip"))}, from, fileName},
        {{to, QStringLiteral("Kit"), QString(), controlNamed(QStringLiteral("tab\tkit.zip"))}, from, fileName},
        {{to, QStringLiteral("Kit"), QString(), controlNamed(QStringLiteral("esc\x1bkit.zip"))}, from, fileName},
    };
    for (const Case& c : cases) {
        settings_.mailFrom = c.from;
        const MailResult result = MailTransport(settings_).send(c.message);
        EXPECT_FALSE(result.sent) << c.message.subject.toStdString() << " " << c.from.toStdString();
        EXPECT_TRUE(result.error.startsWith(QLatin1String(c.reason))) << result.error.toStdString();
    }
    EXPECT_TRUE(received().isEmpty());
}

// Any file name reaches the recipient as it is, in one attachment holding the file's bytes:
// names beyond plain ASCII, or with quotes, are encoded rather than sent raw.
TEST_F(MailTransportTest, AttachmentNamesAreEncodedWhenNotPlain) {
    start();
    const QString names[] = {
        QStringLiteral("Équipe Fútbol ünï.zip"),
        QStringLiteral("日本代表.zip"),
        QStringLiteral("a \"quoted\" \\ name; x=y.zip"),
        QStringLiteral("plain-kit_2.zip"),
    };
    int count = 0;
    for (const QString& name : names) {
        QByteArray zip = name.toUtf8();
        for (int i = 0; i < 3000; ++i) zip.append(char(i * 13));
        const QString path = local_.filePath(name);
        ASSERT_TRUE(lwtest::writeAll(path, zip));
        const MailResult result = MailTransport(settings_).send(
            {{QStringLiteral("kits@turfhall.example")}, QStringLiteral("Kit"), QStringLiteral("text"), path});
        ASSERT_TRUE(result.sent) << result.error.toStdString();
        const QList<QJsonObject> messages = received();
        ASSERT_EQ(messages.size(), ++count);
        const QJsonArray attachments = messages.last()[QStringLiteral("attachments")].toArray();
        ASSERT_EQ(attachments.size(), 1) << name.toStdString();
        EXPECT_TRUE(messages.last()[QStringLiteral("ascii")].toBool()) << name.toStdString();
        EXPECT_EQ(attachments[0][QStringLiteral("name")].toString(), name);
        EXPECT_EQ(attachments[0][QStringLiteral("sha256")].toString(),
                  QString::fromLatin1(QCryptographicHash::hash(zip, QCryptographicHash::Sha256).toHex()));
    }
}

namespace {

// An SMTP conversation played by the line server: every command answered "250 ok", DATA with
// 354, and `extra` on top.
QStringList smtpServer(const QStringList& extra) {
    return QStringList{QStringLiteral("--default"), QStringLiteral("250 ok"), QStringLiteral("--reply"),
                       QStringLiteral("DATA=354 go on")} +
           extra;
}

} // namespace

// RequestTimeout counts seconds without progress: a server slow to answer each command, or one
// reading the message slowly and steadily, gets the mail however long that takes; one that leaves
// a command unanswered or stops reading ends the send; a send asked to stop ends at once.
TEST_F(MailTransportTest, ASendGoesOnWhileItMovesAndEndsWhenItStops) {
    const QString path = local_.filePath(QStringLiteral("kit.zip"));
    const MailMessage message{{QStringLiteral("kits@turfhall.example")}, QStringLiteral("Kit"), QString(), path};
    settings_.smtpHost = QStringLiteral("127.0.0.1");
    settings_.smtpTls = TlsMode::Off;
    settings_.mailFrom = QStringLiteral("player@example.org");
    const QString out = local_.filePath(QStringLiteral("received"));

    struct Case {
        const char* what;
        QStringList server;
        int bytes; // the zip's
        int recipients;
        int stopAfterMs; // 0: never asked to stop
        QString error;   // empty: sent
        int atLeastMs, atMostMs;
    };
    const QString stalled = QStringLiteral("The mail server made no progress for 1 seconds.");
    const Case cases[] = {
        // Eleven replies of 0.4 s, 4.4 s in all: each within its second.
        {"every reply after 0.4 s",
         {QStringLiteral("--delay"), QStringLiteral("0.4")},
         3000,
         6,
         0,
         QString(),
         4000,
         10000},
        // About 137000 bytes of message at 40000 a second.
        {"the message read at 40000 bytes a second",
         {QStringLiteral("--read-rate"), QStringLiteral("40000")},
         100000,
         1,
         0,
         QString(),
         3000,
         12000},
        {"RCPT never answered", {QStringLiteral("--silent"), QStringLiteral("RCPT")}, 3000, 1, 0, stalled, 900, 4000},
        // More than the network holds: the client sees the server take nothing more.
        {"the message no longer read after 20000 bytes",
         {QStringLiteral("--read-rate"), QStringLiteral("40000"), QStringLiteral("--stall-data-after"),
          QStringLiteral("20000")},
         1000000,
         1,
         0,
         stalled,
         900,
         6000},
        {"stopped while the message goes",
         {QStringLiteral("--read-rate"), QStringLiteral("20000")},
         100000,
         1,
         1000,
         QStringLiteral("The sending was stopped."),
         900,
         3000},
        {"stopped while the greeting is awaited",
         {QStringLiteral("--delay"), QStringLiteral("600")},
         3000,
         1,
         300,
         QStringLiteral("The sending was stopped."),
         200,
         3000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(out);
        const QByteArray zip = lwtest::patterned(c.bytes);
        ASSERT_TRUE(lwtest::writeAll(path, zip));
        LocalServer server(QStringLiteral("line_server.py"),
                           smtpServer(QStringList{QStringLiteral("--out"), out} + c.server));
        ASSERT_GT(server.port(), 0);
        settings_.smtpPort = server.port();
        settings_.requestTimeout = c.stopAfterMs ? 60 : 1;
        MailMessage to = message;
        for (int i = 2; i <= c.recipients; ++i) to.to << QStringLiteral("kits%1@turfhall.example").arg(i);
        std::atomic<bool> stop{false};
        std::thread stopper([&] {
            if (!c.stopAfterMs) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(c.stopAfterMs));
            stop = true;
        });
        QElapsedTimer clock;
        clock.start();
        const MailResult result = MailTransport(settings_).send(to, &stop);
        const qint64 took = clock.elapsed();
        stopper.join();
        EXPECT_EQ(result.sent, c.error.isEmpty()) << result.error.toStdString();
        EXPECT_EQ(result.error, c.error);
        EXPECT_GE(took, c.atLeastMs);
        EXPECT_LE(took, c.atMostMs);
        if (result.sent) {
            // The whole attachment arrived: its base64 lines are all in the message.
            const QByteArray received = lwtest::readAll(out);
            EXPECT_TRUE(received.contains(zip.right(57).toBase64())) << received.size();
        }
    }
}

// With TLS "try" and a server that does not offer it, the mail still goes, and the result says it
// went in clear, and whether the password did.
TEST_F(MailTransportTest, AMailSentInClearSaysSo) {
    const QString path = local_.filePath(QStringLiteral("kit.zip"));
    ASSERT_TRUE(lwtest::writeAll(path, "zip"));
    const MailMessage message{{QStringLiteral("kits@turfhall.example")}, QStringLiteral("Kit"), QString(), path};
    settings_.smtpHost = QStringLiteral("127.0.0.1");
    settings_.smtpTls = TlsMode::Try;
    settings_.mailFrom = QStringLiteral("player@example.org");
    struct Case {
        const char* what;
        QString user;
        bool passwordSent;
    } cases[] = {
        {"with a log-on", QStringLiteral("me"), true},
        {"without one", QString(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // AUTH PLAIN asks for the credentials, and their line is answered as any other: 235.
        LocalServer server(QStringLiteral("line_server.py"),
                           smtpServer({QStringLiteral("--reply"), QStringLiteral("EHLO=250-hello\\n250 AUTH PLAIN"),
                                       QStringLiteral("--reply"), QStringLiteral("AUTH=334 go on"),
                                       QStringLiteral("--default"), QStringLiteral("235 ok")}));
        ASSERT_GT(server.port(), 0);
        settings_.smtpPort = server.port();
        settings_.smtpUser = c.user;
        settings_.smtpPassword = c.user.isEmpty() ? QString() : QStringLiteral("pw");
        const MailResult result = MailTransport(settings_).send(message);
        EXPECT_TRUE(result.sent) << result.error.toStdString();
        EXPECT_FALSE(result.encrypted);
        EXPECT_EQ(result.passwordSent, c.passwordSent);
    }
}

// One address per field, in the envelope as in the header: a list, a parameter or a display
// name in a field is refused; a domain beyond ASCII goes encoded, alike in both.
TEST_F(MailTransportTest, EachFieldIsOneAddress) {
    start();
    const QString path = local_.filePath(QStringLiteral("kit.zip"));
    ASSERT_TRUE(lwtest::writeAll(path, "zip"));
    const QString header = QStringLiteral("An address or the subject holds characters a mail header cannot carry.");
    struct Case {
        QString to;
        QString from;
        QString rcpt;   // empty: refused
        QString sender; // the envelope's sender when sent
    } cases[] = {
        {QStringLiteral("a@x.example, b@evil.example"), QStringLiteral("me@example.org"), {}, {}},
        {QStringLiteral("a@x.example,b@evil.example"), QStringLiteral("me@example.org"), {}, {}},
        {QStringLiteral("kits@turfhall.example"), QStringLiteral("me@example.org SIZE=1"), {}, {}},
        {QStringLiteral("Kits <kits@turfhall.example>"), QStringLiteral("me@example.org"), {}, {}},
        {QStringLiteral("\"a b\"@turfhall.example"), QStringLiteral("me@example.org"), {}, {}},
        {QStringLiteral("kits@turfhall.example"), QStringLiteral("me@example.org (me)"), {}, {}},
        {QStringLiteral("a@b@turfhall.example"), QStringLiteral("me@example.org"), {}, {}},
        {QStringLiteral("kits@b\u00fccher.example"), QStringLiteral("me@ex\u00e4mple.org"),
         QStringLiteral("kits@xn--bcher-kva.example"), QStringLiteral("me@xn--exmple-cua.org")},
    };
    int sent = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to.toStdString() + " from " + c.from.toStdString());
        settings_.mailFrom = c.from;
        const MailResult result = MailTransport(settings_).send({{c.to}, QStringLiteral("Kit"), QString(), path});
        if (c.rcpt.isEmpty()) {
            EXPECT_FALSE(result.sent);
            EXPECT_EQ(result.error, header);
            continue;
        }
        ASSERT_TRUE(result.sent) << result.error.toStdString();
        const QList<QJsonObject> messages = received();
        ASSERT_EQ(messages.size(), ++sent);
        const QJsonObject& m = messages.last();
        EXPECT_EQ(m[QStringLiteral("rcpt")].toArray(), QJsonArray{c.rcpt});
        EXPECT_EQ(m[QStringLiteral("to")].toString(), c.rcpt);
        EXPECT_EQ(m[QStringLiteral("from")].toString(), c.sender);
        EXPECT_TRUE(m[QStringLiteral("ascii")].toBool());
    }
    EXPECT_EQ(received().size(), sent);
}
