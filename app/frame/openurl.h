// Opening a web address in the user's browser: only http and https addresses are opened.
#pragma once

#include <QString>

class QWidget;

namespace lw {

// The address as it will be opened: "http://" and "https://" (any case) stay as they are, a
// bare host name gets "http://" in front; empty when the address has another scheme.
QString webAddress(const QString& address);
// Opens webAddress(address) with the desktop's browser; false when refused or not opened.
// `owner` is the window the request comes from (may be null).
bool OpenUrl(QWidget* owner, const QString& address);

} // namespace lw
