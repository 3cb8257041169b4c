// Web addresses: only http and https reach the desktop's browser.
#include "frame/openurl.h"

#include <QDesktopServices>
#include <QRegularExpression>
#include <QUrl>

namespace lw {

QString webAddress(const QString& address) {
    const QString text = address.trimmed();
    if (text.isEmpty()) return QString();
    if (text.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
        text.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)) {
        return text;
    }
    // Any other "scheme:" (mailto:, file:, javascript:) is refused; "host:port" is a bare host.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:(?![0-9]+(/|$))"));
    if (scheme.match(text).hasMatch()) return QString();
    return QStringLiteral("http://") + text;
}

bool OpenUrl(QWidget* /*owner*/, const QString& address) {
    const QString url = webAddress(address);
    if (url.isEmpty()) return false;
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.host().isEmpty()) return false;
    return QDesktopServices::openUrl(parsed);
}

} // namespace lw
