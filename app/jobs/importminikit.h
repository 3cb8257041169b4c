// The minikit import: the user's bitmap becomes one of a team's kit pictures inside gui\kits\kits.big.
// nardex1 takes the team's pack out of kits.big and its picture collection out of the pack, nardex
// writes each kit picture as a bitmap and builds the new collection from a fresh copy of the
// template kit.fsh, the records of the pictures not chosen are put back as the team had them, and
// the pack goes back into kits.big. Every run is checked; a failure names its step and leaves
// kits.big as it was. No window: tools are started through a runner.
#pragma once

#include "frame/archiveruns.h"
#include "frame/dialogs.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace lw {

// ProgramFolder\gui\kits: kits.big, the templates and the user's bitmap camiseta.bmp.
QString minikitFolder();
// camiseta.bmp there: the copy of the user's bitmap that the import takes.
QString minikitBitmapFile();
// The folder below it where one import keeps its copies of the templates and its bitmaps.
QString minikitWorkFolder();
// The one-time copy of kits.big made before the first import changes it.
QString minikitBackupFile();

// Whether the file reads as a picture.
bool readablePicture(const QString& path);

// The choice, read once when the import starts.
struct MinikitRequest {
    std::optional<int> teamId; // the selected team's id; none when no team is selected
    int kitChoice = 0;         // 0 "Home Kit", 1 "Away Kit", 2 "Third Kit"
    QString bitmapPath;        // the picked bitmap (MinikitPath), copied over camiseta.bmp
};

struct MinikitOutcome {
    bool imported = false;
    // "End Program" came while a tool ran: the import took no further step and shows nothing.
    bool quitting = false;
    QString message; // "Minikit Imported!", or the refusal, or the failed step
    MsgIcon icon = MsgIcon::None;
};

MinikitOutcome importMinikit(const MinikitRequest& request, const ToolRunner& run);

} // namespace lw
