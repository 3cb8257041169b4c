// Opening web addresses: only http and https reach the desktop's browser.
#include "frame/openurl.h"

#include <QDesktopServices>
#include <QUrl>

namespace lw {

bool OpenUrl(QWidget* /*owner*/, const QString& address) {
    const QString url = webAddress(address);
    if (url.isEmpty()) return false;
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.host().isEmpty()) return false;
    return QDesktopServices::openUrl(parsed);
}

} // namespace lw
