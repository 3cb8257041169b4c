// Builds with the app core's own settings: Qt Core and the core's headers are within reach.
#include "core/folders.h"

#include <QString>

QString coreFenceProbe() {
    return lw::programPath(QStringLiteral("\\teams.ini"));
}
