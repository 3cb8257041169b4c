// Opening web addresses: only http and https reach the desktop's browser.
#include "frame/openurl.h"

#include "frame/dialogs.h"

#include <QDesktopServices>
#include <QUrl>

namespace lw {

bool OpenUrl(QWidget* owner, const QString& address) {
    const QString url = webAddress(address);
    if (url.isEmpty()) return false;
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.host().isEmpty()) return false;
    if (QDesktopServices::openUrl(parsed)) return true;
    // Without a browser (or anything the desktop could start for the address) a click would
    // otherwise do nothing at all.
    dialogs().MsgBox(owner, QStringLiteral("No web browser could be started to open %1").arg(url), MsgButtons::Ok,
                     MsgIcon::Exclamation);
    return false;
}

} // namespace lw
