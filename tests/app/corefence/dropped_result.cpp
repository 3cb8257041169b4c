// Must not build: a result that says whether a file was replaced is dropped unread.
#include "core/wholefile.h"

void droppedResultProbe() {
    lw::replaceWhole(QStringLiteral("/nonexistent/kit.fsh"), QByteArray("kit"));
}
