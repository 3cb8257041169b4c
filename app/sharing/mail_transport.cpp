// SMTP through libcurl's MIME builder: a text part in quoted-printable and the zip in base64.
// A watch on the connection ends a send that makes no progress; libcurl's own limits are only a
// backstop.
#include "sharing/mail_transport.h"

#include "core/sharingrules.h"
#include "sharing/curl_session.h"
#include "sharing/upload_drain.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTimeZone>
#include <QUrl>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string_view>

namespace lw {

namespace {

// A header value in plain ASCII stays as it is; anything else is encoded (RFC 2047).
QByteArray headerText(const QString& text) {
    bool ascii = true;
    for (QChar c : text) ascii = ascii && c.unicode() >= 0x20 && c.unicode() < 0x7f;
    return ascii ? text.toLatin1() : "=?UTF-8?B?" + text.toUtf8().toBase64() + "?=";
}

// The attachment's Content-Disposition: a plain ASCII name in quotes, any other (non-ASCII, or
// holding a quote or a backslash) as UTF-8 in the encoded form of RFC 2231.
QByteArray attachmentDisposition(const QString& name) {
    bool plain = true;
    for (QChar c : name)
        plain = plain && c.unicode() >= 0x20 && c.unicode() < 0x7f && c != QLatin1Char('"') && c != QLatin1Char('\\');
    if (plain) return "Content-Disposition: attachment; filename=\"" + name.toLatin1() + '"';
    return "Content-Disposition: attachment; filename*=UTF-8''" + QUrl::toPercentEncoding(name, "!#$&+^`|");
}

QByteArray rfc2822Date(const QDateTime& when) {
    return QLocale::c().toString(when.toUTC(), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss")).toLatin1() + " +0000";
}

bool plainHost(const QString& host) {
    if (host.isEmpty()) return false;
    for (QChar c : host) {
        if (!(c.isLetterOrNumber() || c == QLatin1Char('.') || c == QLatin1Char('-') || c == QLatin1Char('_')))
            return false;
    }
    return true;
}

struct CurlMail {
    CURL* curl = curl_easy_init();
    curl_mime* mime = nullptr;
    curl_slist* recipients = nullptr;
    curl_slist* headers = nullptr;
    ~CurlMail() {
        // A connection left open says QUIT as it closes; a server slow to answer it does not hold
        // the send up.
        if (curl) {
            curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, 2L);
            curl_easy_cleanup(curl);
        }
        curl_slist_free_all(recipients);
        curl_slist_free_all(headers);
        if (mime) curl_mime_free(mime);
    }
};

using Clock = std::chrono::steady_clock;

// libcurl's limit on each reply, far beyond the watch's: a server taking the end of a large
// message slowly is still answering in time.
constexpr long backstopSeconds = 600;

// The send as it goes: progress is a command sent, message bytes handed over, or the server
// taking what it was sent (acknowledged bytes, its receive window opening). No progress for
// RequestTimeout ends the send; a server holding bytes it has not read yet has a little longer,
// as its reading of them cannot always be seen.
struct Watch {
    const std::atomic<bool>* stop = nullptr;
    CURL* curl = nullptr;
    Clock::duration limit{};
    Clock::time_point lastMove;
    curl_off_t handed = 0;
    int commands = 0, seenCommands = 0;
    SendSide side;
    long widest = -1; // the widest window the server has advertised
    curl_socket_t socket = CURL_SOCKET_BAD;
    bool stalled = false;
    bool mailEncrypted = false; // TLS carried the MAIL command and what followed it
    bool passwordSent = false;

    bool tls() const {
        curl_tlssessioninfo* info = nullptr;
        return curl_easy_getinfo(curl, CURLINFO_TLS_SSL_PTR, &info) == CURLE_OK && info && info->internals;
    }
};

int watchProgress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t uploaded) {
    auto* watch = static_cast<Watch*>(self);
    if (watch->stalled || (watch->stop && watch->stop->load())) return 1;
    bool moving = false;
    if (uploaded > watch->handed) {
        watch->handed = uploaded;
        moving = true;
    }
    if (watch->commands != watch->seenCommands) {
        watch->seenCommands = watch->commands;
        moving = true;
    }
    if (watch->socket != CURL_SOCKET_BAD) {
        const SendSide now = sendSide(watch->socket);
        moving = moving || moved(watch->side, now);
        watch->side = now;
        watch->widest = std::max(watch->widest, now.window);
    }
    // What the server holds unread (its window closed by that much) it may be reading where that
    // cannot be seen; a second for every 8 KiB of it, up to twice RequestTimeout.
    Clock::duration allowed = watch->limit;
    const SendSide& side = watch->side;
    if (side.window >= 0 && watch->widest > side.window) {
        allowed += std::min<Clock::duration>(
            std::chrono::seconds((watch->widest - side.window) / slowestBytesPerSecond), 2 * watch->limit);
    }
    const Clock::time_point now = Clock::now();
    if (moving) {
        watch->lastMove = now;
    } else if (now - watch->lastMove > allowed) {
        watch->stalled = true;
        return 1;
    }
    return 0;
}

// Sees each command as it goes out (never logs it: AUTH carries the password).
int watchCommands(CURL*, curl_infotype type, char* data, size_t size, void* self) {
    auto* watch = static_cast<Watch*>(self);
    if (type != CURLINFO_HEADER_OUT) return 0;
    ++watch->commands;
    const std::string_view line(data, size);
    if (line.starts_with("AUTH ")) watch->passwordSent = true;
    if (line.starts_with("MAIL FROM:")) watch->mailEncrypted = watch->tls();
    return 0;
}

int socketMade(void* self, curl_socket_t socket, curlsocktype) {
    static_cast<Watch*>(self)->socket = socket;
    watchSending(socket);
    return CURL_SOCKOPT_OK;
}

int socketClosed(void* self, curl_socket_t socket) {
    auto* watch = static_cast<Watch*>(self);
    if (watch->socket == socket) watch->socket = CURL_SOCKET_BAD;
    return ::close(socket);
}

// One address as it goes into the envelope and the header: a blank, comma, semicolon, angle
// bracket, quote, parenthesis or backslash would make it several addresses or more than an
// address; a domain beyond ASCII is encoded (IDNA), alike in both. None when it cannot be sent.
std::optional<QString> mailAddress(const QString& text) {
    if (text.isEmpty() || !sharing::headerSafe(text) || text.count(QLatin1Char('@')) > 1) return std::nullopt;
    for (QChar c : text) {
        if (c.isSpace() || QStringView(u",;<>\"()\\").contains(c)) return std::nullopt;
    }
    const qsizetype at = text.indexOf(QLatin1Char('@'));
    if (at < 0) return text;
    const QString local = text.left(at), domain = text.mid(at + 1);
    if (local.isEmpty() || domain.isEmpty()) return std::nullopt;
    bool ascii = true;
    for (QChar c : domain) ascii = ascii && c.unicode() < 0x80;
    if (ascii) return text;
    const QByteArray encoded = QUrl::toAce(domain);
    if (encoded.isEmpty()) return std::nullopt;
    return local + QLatin1Char('@') + QString::fromLatin1(encoded);
}

} // namespace

MailResult MailTransport::send(const MailMessage& message, const std::atomic<bool>* stop) const {
    initCurl();

    const SharingSettings& s = settings_;
    const QString unsafe = QStringLiteral("An address or the subject holds characters a mail header cannot carry.");
    if (!plainHost(s.smtpHost)) return {false, QStringLiteral("No mail server is set up.")};
    if (message.to.isEmpty()) return {false, QStringLiteral("No recipient.")};
    QStringList to;
    for (const QString& address : message.to) {
        const std::optional<QString> sendable = mailAddress(address);
        if (!sendable) return {false, unsafe};
        to << *sendable;
    }
    const std::optional<QString> sender = mailAddress(s.mailFrom);
    if (!sender || !sharing::headerSafe(message.subject)) return {false, unsafe};
    const QFileInfo attachment(message.attachment);
    if (!sharing::headerSafe(attachment.fileName()))
        return {false, QStringLiteral("The file name holds characters a mail header cannot carry.")};
    QFile probe(message.attachment);
    if (!attachment.isFile() || !probe.open(QIODevice::ReadOnly))
        return {false, QStringLiteral("Cannot read the file ") + message.attachment};
    probe.close();

    // The watch outlives the handle: closing the connection still reports to it.
    Watch watch;
    CurlMail mail;
    if (!mail.curl) return {false, QStringLiteral("The mail client could not start.")};
    const QByteArray url = (s.smtpTls == TlsMode::Implicit ? QByteArray("smtps://") : QByteArray("smtp://")) +
                           s.smtpHost.toLatin1() + ':' + QByteArray::number(s.smtpPort);
    const QByteArray from = '<' + sender->toUtf8() + '>';
    const QByteArray user = s.smtpUser.toUtf8();
    const QByteArray password = s.smtpPassword.toUtf8();
    const QByteArray caFile = QFile::encodeName(s.smtpCaFile);
    char error[CURL_ERROR_SIZE] = {};

    for (const QString& address : to)
        mail.recipients = curl_slist_append(mail.recipients, ('<' + address.toUtf8() + '>').constData());
    const QByteArray headerLines[] = {
        "Date: " + rfc2822Date(QDateTime::currentDateTimeUtc()),
        "From: " + from,
        "To: " + to.join(QStringLiteral(", ")).toUtf8(),
        "Subject: " + headerText(message.subject),
    };
    for (const QByteArray& line : headerLines) mail.headers = curl_slist_append(mail.headers, line.constData());

    mail.mime = curl_mime_init(mail.curl);
    QString body = message.body;
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    const QByteArray bodyBytes = body.toUtf8();
    curl_mimepart* text = curl_mime_addpart(mail.mime);
    curl_mime_data(text, bodyBytes.constData(), size_t(bodyBytes.size()));
    curl_mime_type(text, "text/plain; charset=UTF-8");
    curl_mime_encoder(text, "quoted-printable");
    curl_mimepart* zip = curl_mime_addpart(mail.mime);
    curl_mime_filedata(zip, QFile::encodeName(attachment.absoluteFilePath()).constData());
    // The part names its file in a header of its own making, not libcurl's raw copy of the name.
    curl_mime_filename(zip, nullptr);
    curl_mime_headers(zip, curl_slist_append(nullptr, attachmentDisposition(attachment.fileName()).constData()), 1);
    curl_mime_type(zip, "application/zip");
    curl_mime_encoder(zip, "base64");

    CURL* c = mail.curl;
    watch.stop = stop;
    watch.curl = c;
    watch.limit = std::chrono::seconds(s.requestTimeout);
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    setConnection(c, s.smtpTls, caFile, s.requestTimeout);
    // The watch decides when a send has stalled; libcurl's limits only back it up.
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, long(s.requestTimeout) + backstopSeconds);
    curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, long(s.requestTimeout) + backstopSeconds);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 0L);
    // The connection closes within the send, where the watch still ends a wait for its QUIT.
    curl_easy_setopt(c, CURLOPT_FORBID_REUSE, 1L);
    if (!user.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, password.constData());
    }
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, from.constData());
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, mail.recipients);
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, mail.headers);
    curl_easy_setopt(c, CURLOPT_MIMEPOST, mail.mime);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &watchProgress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &watch);
    curl_easy_setopt(c, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, &watchCommands);
    curl_easy_setopt(c, CURLOPT_DEBUGDATA, &watch);
    curl_easy_setopt(c, CURLOPT_SOCKOPTFUNCTION, &socketMade);
    curl_easy_setopt(c, CURLOPT_SOCKOPTDATA, &watch);
    curl_easy_setopt(c, CURLOPT_CLOSESOCKETFUNCTION, &socketClosed);
    curl_easy_setopt(c, CURLOPT_CLOSESOCKETDATA, &watch);
    watch.lastMove = Clock::now();
    const CURLcode result = curl_easy_perform(c);
    MailResult outcome;
    outcome.encrypted = watch.mailEncrypted;
    outcome.passwordSent = watch.passwordSent;
    if (result == CURLE_OK) {
        outcome.sent = true;
    } else if (result == CURLE_ABORTED_BY_CALLBACK && watch.stalled) {
        outcome.error = QStringLiteral("The mail server made no progress for %1 seconds.").arg(s.requestTimeout);
    } else if (result == CURLE_ABORTED_BY_CALLBACK) {
        outcome.error = QStringLiteral("The sending was stopped.");
    } else {
        outcome.error =
            sharing::masked(QString::fromUtf8(error[0] ? error : curl_easy_strerror(result)), s.smtpPassword);
    }
    return outcome;
}

} // namespace lw
