// Where "Send Your Kits" sends to: the FTP server and account, the SMTP server, the e-mail
// addresses and the site's pages. They are settings with defaults (no password is built in),
// kept under application "Loomwright Sharing" in a file only its user may read.
#pragma once

#include "core/sharingrules.h"

#include <QString>

namespace lw {

// How FTP and SMTP connections use TLS: "required" (explicit TLS or nothing), "try" (TLS when
// the server offers it), "off"; for SMTP also "implicit" (TLS from the first byte).
enum class TlsMode { Required, Try, Off, Implicit };
TlsMode tlsModeFrom(const QString& text);

struct SharingSettings {
    // FTP server and upload account.
    QString server;
    QString userName;
    QString password;
    TlsMode ftpTls = TlsMode::Required;
    QString caFile; // the certificates to trust instead of the system's (empty: the system's)
    int requestTimeout = 40;
    // SMTP server the e-mail goes through.
    QString smtpHost;
    int smtpPort = 587;
    TlsMode smtpTls = TlsMode::Required;
    QString smtpUser;
    QString smtpPassword;
    QString mailFrom;
    QString smtpCaFile;
    // Recipients, the subject's domain and the site's pages.
    sharing::MailAddresses addresses;
    QString siteDomain;
    QString productPage;
    QString siteMain;
};

namespace sharingsettings {
extern const char* const app; // "Loomwright Sharing"
}

// Reads the settings, first making their file readable and writable by its owner alone.
SharingSettings loadSharingSettings();

} // namespace lw
