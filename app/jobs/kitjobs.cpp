#include "jobs/kitjobs.h"

#include "core/folders.h"
#include "core/teamlist.h"

#include <QDir>
#include <QFileInfo>

namespace lw {

KitTargetResult kitJobTarget(const KitChoice& choice, bool teamListEmpty, KitCaller caller, const ArchiveHolds& holds) {
    KitTargetResult result = SelectKitTarget(choice, caller, holds);
    if (!result.target && result.refusal == QLatin1String("Select a team first") && teamListEmpty &&
        !QFileInfo::exists(teamsPath()))
        result.refusal += QStringLiteral("\n\nNo teams.ini was found in %1, the folder the program was started on.")
                              .arg(QDir::toNativeSeparators(programFolder()));
    return result;
}

} // namespace lw
