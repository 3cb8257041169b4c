// Opening a web address in the user's browser: only http and https addresses are opened.
#pragma once

#include "core/weblinks.h"

class QWidget;

namespace lw {

// Opens webAddress(address) with the desktop's browser; false when refused or not opened. When
// no browser could be started, a message says so. `owner` is the window the request comes from
// (may be null).
bool OpenUrl(QWidget* owner, const QString& address);

} // namespace lw
