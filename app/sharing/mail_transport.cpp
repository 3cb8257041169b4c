// SMTP through libcurl's MIME builder: a text part in quoted-printable and the zip in base64.
#include "sharing/mail_transport.h"

#include "core/sharingrules.h"
#include "sharing/curl_session.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTimeZone>
#include <QUrl>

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
        // Closing a connection that took the mail says QUIT; a server slow to answer it does
        // not hold the send up.
        if (curl) {
            curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, 2L);
            curl_easy_cleanup(curl);
        }
        curl_slist_free_all(recipients);
        curl_slist_free_all(headers);
        if (mime) curl_mime_free(mime);
    }
};

int stopAsked(void* stop, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return stop && static_cast<const std::atomic<bool>*>(stop)->load() ? 1 : 0;
}

} // namespace

MailResult MailTransport::send(const MailMessage& message, const std::atomic<bool>* stop) const {
    initCurl();

    const SharingSettings& s = settings_;
    if (!plainHost(s.smtpHost)) return {false, QStringLiteral("No mail server is set up.")};
    if (message.to.isEmpty()) return {false, QStringLiteral("No recipient.")};
    QStringList checked = message.to;
    checked << s.mailFrom << message.subject;
    for (const QString& value : checked) {
        if (!sharing::headerSafe(value) || value.contains(QLatin1Char('<')) || value.contains(QLatin1Char('>')))
            return {false, QStringLiteral("An address or the subject holds characters a mail header cannot carry.")};
    }
    const QFileInfo attachment(message.attachment);
    if (!sharing::headerSafe(attachment.fileName()))
        return {false, QStringLiteral("The file name holds characters a mail header cannot carry.")};
    QFile probe(message.attachment);
    if (!attachment.isFile() || !probe.open(QIODevice::ReadOnly))
        return {false, QStringLiteral("Cannot read the file ") + message.attachment};
    probe.close();

    CurlMail mail;
    if (!mail.curl) return {false, QStringLiteral("The mail client could not start.")};
    const QByteArray url = (s.smtpTls == TlsMode::Implicit ? QByteArray("smtps://") : QByteArray("smtp://")) +
                           s.smtpHost.toLatin1() + ':' + QByteArray::number(s.smtpPort);
    const QByteArray from = '<' + s.mailFrom.toUtf8() + '>';
    const QByteArray user = s.smtpUser.toUtf8();
    const QByteArray password = s.smtpPassword.toUtf8();
    const QByteArray caFile = QFile::encodeName(s.smtpCaFile);
    char error[CURL_ERROR_SIZE] = {};

    for (const QString& to : message.to)
        mail.recipients = curl_slist_append(mail.recipients, ('<' + to.toUtf8() + '>').constData());
    const QByteArray headerLines[] = {
        "Date: " + rfc2822Date(QDateTime::currentDateTimeUtc()),
        "From: " + from,
        "To: " + message.to.join(QStringLiteral(", ")).toUtf8(),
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
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    setConnection(c, s.smtpTls, caFile, s.requestTimeout);
    if (!user.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, password.constData());
    }
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, from.constData());
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, mail.recipients);
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, mail.headers);
    curl_easy_setopt(c, CURLOPT_MIMEPOST, mail.mime);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
    // Each reply may take RequestTimeout, and the whole send no more than a few of them.
    curl_easy_setopt(c, CURLOPT_TIMEOUT, long(wholeSendTimeouts) * s.requestTimeout);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &stopAsked);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(stop));
    const CURLcode result = curl_easy_perform(c);
    if (result == CURLE_OK) return {true, QString()};
    if (result == CURLE_ABORTED_BY_CALLBACK) return {false, QStringLiteral("The sending was stopped.")};
    return {false, sharing::masked(QString::fromUtf8(error[0] ? error : curl_easy_strerror(result)), s.smtpPassword)};
}

} // namespace lw
