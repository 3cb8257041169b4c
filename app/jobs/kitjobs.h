// What the main window's kit jobs share: the progress they report and the kit target of the
// window's choice.
#pragma once

#include "core/kittarget.h"
#include "frame/archiveruns.h"
#include "frame/dialogs.h"

#include <QString>

#include <functional>
#include <optional>

namespace lw {

// Told the step a job has come to ("Making DXT1 Texture"); an empty step says the job has begun
// changing files before it names a step.
using JobProgress = std::function<void(const QString& step)>;

// What the kit export and the kit preview tell the window, besides whether they did their work.
struct KitJobOutcome {
    // "End Program" came while a tool ran: the job took no further step and shows nothing.
    bool quitting = false;
    QString message; // the refusal or the failed step; empty when nothing is said
    MsgIcon icon = MsgIcon::None;
    // The kit target, once chosen, and the command line last handed to a launcher.
    QString bigFile;
    QString textureFile;
    QString commandLine;
};

// The kit target of `choice` for `caller`. Where the team list is empty because the program
// folder holds no teams.ini, the refusal for want of a team says so.
Result<KitTarget, QString> kitJobTarget(const KitChoice& choice, bool teamListEmpty, KitCaller caller,
                                        const ArchiveHolds& holds);

// Takes the target's texture (`outcome`'s bigFile and textureFile) out of its archive into
// `folder`, an older copy deleted first, and notes the command line. Nothing when the job ends
// here: "End Program" came (quitting set) or the archive cannot be read (the failure said).
std::optional<ExtractResult> extractKitTexture(KitJobOutcome& outcome, const QString& folder, const ToolRunner& run);

} // namespace lw
