// Reading the sharing settings with their defaults; the file holding passwords is kept private.
#include "sharing/sharing_settings.h"

#include "core/settingsstore.h"

#include <QFile>

namespace lw {

namespace sharingsettings {
// Turns the stored text entries of four sections, FTP, SMTP, MAIL and SITE, into one
// SharingSettings returned by value. Each entry passes through value(), which supplies the
// fallback, and numbers and TLS modes are then checked, so a bad entry ends as a usable default
// instead of an error. The file's permissions are set before any entry is read. Nothing is cached
// here: another load reads the entries again.
const char* const app = "Loomwright Sharing";
}

TlsMode tlsModeFrom(const QString& text) {
    const QString mode = text.trimmed().toLower();
    if (mode == QLatin1String("try")) return TlsMode::Try;
    if (mode == QLatin1String("off")) return TlsMode::Off;
    if (mode == QLatin1String("implicit")) return TlsMode::Implicit;
    // Anything else keeps passwords off the wire in clear.
    return TlsMode::Required;
}

namespace {
QString value(const char* section, const char* key, const QString& fallback = QString()) {
    return settings().getSetting(QLatin1String(sharingsettings::app), QLatin1String(section), QLatin1String(key),
                                 fallback);
}

// An entry out of range is replaced, not clamped: Port "70000" gives 587, not 65535. Empty text or
// "587x" fails toInt() and gives the fallback too.
int number(const char* section, const char* key, int fallback, int low, int high) {
    bool ok = false;
    const int n = value(section, key).trimmed().toInt(&ok);
    return ok && n >= low && n <= high ? n : fallback;
}
} // namespace

SharingSettings loadSharingSettings() {
    const QString file = settings().fileFor(QLatin1String(sharingsettings::app));
    if (QFile::exists(file)) QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);

    SharingSettings s;
    s.server = value("FTP", "Server", QStringLiteral("ftp.turfhall.example"));
    s.userName = value("FTP", "UserName", QStringLiteral("loomwright"));
    s.password = value("FTP", "Password");
    s.ftpTls = tlsModeFrom(value("FTP", "TLS", QStringLiteral("required")));
    // Implicit is meant for SMTP alone; for FTP it becomes Required, which still refuses a
    // connection without TLS.
    if (s.ftpTls == TlsMode::Implicit) s.ftpTls = TlsMode::Required;
    s.caFile = value("FTP", "CAFile");
    // Stored under FTP, but MailTransport uses the same number of seconds as its limit for a send
    // without progress.
    s.requestTimeout = number("FTP", "RequestTimeout", 40, 1, 3600);

    s.smtpHost = value("SMTP", "Host", QStringLiteral("smtp.turfhall.example"));
    s.smtpPort = number("SMTP", "Port", 587, 1, 65535);
    s.smtpTls = tlsModeFrom(value("SMTP", "TLS", QStringLiteral("required")));
    // Left empty, this makes MailTransport set neither user name nor password.
    s.smtpUser = value("SMTP", "UserName");
    s.smtpPassword = value("SMTP", "Password");
    s.mailFrom = value("SMTP", "From", QStringLiteral("loomwright@localhost"));
    s.smtpCaFile = value("SMTP", "CAFile");

    s.addresses.kit = value("MAIL", "KitAddress", QStringLiteral("kits@turfhall.example"));
    s.addresses.fan = value("MAIL", "FanAddress", QStringLiteral("kits@kitfans.example"));
    s.addresses.fanSecond = value("MAIL", "FanSecondAddress", QStringLiteral("editor@kitfans.example"));
    s.siteDomain = value("SITE", "Domain", QStringLiteral("turfhall.example"));
    s.productPage = value("SITE", "ProductPage", QStringLiteral("http://www.turfhall.example/loomwright/"));
    s.siteMain = value("SITE", "MainPage", QStringLiteral("http://www.turfhall.example/"));
    return s;
}

} // namespace lw
