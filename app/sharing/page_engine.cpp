// The page view's start-up setting: without it, showing the view as root ends the program.
#include "sharing/page_engine.h"

#include <QByteArray>
#include <QtGlobal>

#include <unistd.h>

namespace lw {

void preparePageEngine() {
    if (geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

} // namespace lw
