// Builds: the same result, read.
#include "core/wholefile.h"

bool readResultProbe() {
    return lw::replaceWhole(QStringLiteral("/nonexistent/kit.fsh"), QByteArray("kit")).ok();
}
