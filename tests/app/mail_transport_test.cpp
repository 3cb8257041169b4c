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

// A server slow to answer: each reply comes within RequestTimeout, yet the whole send ends at
// its own limit; and a send asked to stop ends at once, whatever the server does.
TEST_F(MailTransportTest, TheWholeSendHasOneLimitAndStopsWhenAsked) {
    const QString path = local_.filePath(QStringLiteral("kit.zip"));
    ASSERT_TRUE(lwtest::writeAll(path, "zip"));
    const MailMessage message{{QStringLiteral("kits@turfhall.example")}, QStringLiteral("Kit"), QString(), path};
    settings_.smtpHost = QStringLiteral("127.0.0.1");
    settings_.smtpTls = TlsMode::Off;
    settings_.mailFrom = QStringLiteral("player@example.org");
    settings_.requestTimeout = 1;

    // Eleven replies of 0.4 s each: the greeting and EHLO within the connection's second, each
    // command within its own, and 4.4 s in all.
    LocalServer slow(QStringLiteral("line_server.py"),
                     {QStringLiteral("--delay"), QStringLiteral("0.4"), QStringLiteral("--default"),
                      QStringLiteral("250 ok"), QStringLiteral("--reply"), QStringLiteral("DATA=354 go on")});
    ASSERT_GT(slow.port(), 0);
    settings_.smtpPort = slow.port();
    MailMessage many = message;
    for (int i = 2; i <= 6; ++i) many.to << QStringLiteral("kits%1@turfhall.example").arg(i);
    QElapsedTimer clock;
    clock.start();
    const MailResult late = MailTransport(settings_).send(many);
    EXPECT_FALSE(late.sent);
    EXPECT_TRUE(late.error.startsWith(QLatin1String("Operation timed out"))) << late.error.toStdString();
    EXPECT_LT(clock.elapsed(), (wholeSendTimeouts + 1) * 1000);

    LocalServer silent(QStringLiteral("line_server.py"), {QStringLiteral("--delay"), QStringLiteral("600")});
    ASSERT_GT(silent.port(), 0);
    settings_.smtpPort = silent.port();
    settings_.requestTimeout = 60;
    std::atomic<bool> stop{false};
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        stop = true;
    });
    clock.restart();
    const MailResult stopped = MailTransport(settings_).send(message, &stop);
    stopper.join();
    EXPECT_FALSE(stopped.sent);
    EXPECT_EQ(stopped.error, QStringLiteral("The sending was stopped."));
    EXPECT_LT(clock.elapsed(), 10000);
}
