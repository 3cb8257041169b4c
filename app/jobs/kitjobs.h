// What the main window's kit jobs share: the progress they report and the kit target of the
// window's choice.
#pragma once

#include "core/kittarget.h"
#include "frame/archiveruns.h"
#include "frame/dialogs.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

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

// The kit target of a job and the archive look-ups made to choose it.
struct KitJobTarget {
    Result<KitTarget, QString> target;
    // Team 30 takes the archive whose extraction into the program folder finds its kit; these are
    // the extractions that gave no answer (archive missing or unreadable, tool failed), in order.
    std::vector<ExtractResult> failedLookups;
};

// The kit target of `choice` for `caller`, archives asked through `run` in `folder`. Where the
// team list is empty because the program folder holds no teams.ini, the refusal for want of a
// team says so.
KitJobTarget kitJobTarget(const KitChoice& choice, bool teamListEmpty, KitCaller caller, const QString& folder,
                          const ToolRunner& run);

// The first look-up that found its archive unreadable; none when there was none.
const ExtractResult* firstUnreadable(const KitJobTarget& chosen);

// Takes the target's texture (`outcome`'s bigFile and textureFile) out of its archive into
// `folder`, an older copy deleted first, and notes the command line. Nothing when the job ends
// here: "End Program" came (quitting set) or the archive cannot be read (the failure said).
std::optional<ExtractResult> extractKitTexture(KitJobOutcome& outcome, const QString& folder, const ToolRunner& run);

} // namespace lw
