// MAKE A KIT: the kit bitmap becomes the game's kit texture. The kit target is taken once at the
// start; the exit status of the archive tool's extraction tells whether the archive holds the kit
// or cannot be read. The bitmap goes through `patcher` to a DXT1 DDS, the DDS into the FSH
// template, and the texture either into the archive (rebuilt when its size class changes or
// "Force rebuild" is ticked) or loose into the game folder with a kit record in `cmn\fifa.db`.
// Every step is judged; a failed one is named and the job ends with the game's files as they were.
// No window: tools are started through a runner, the question goes through the request.
#pragma once

#include "core/kittarget.h"
#include "frame/archiveruns.h"
#include "frame/dialogs.h"
#include "jobs/kitjobs.h"

#include <QString>

#include <functional>

namespace lw {

struct MakeKitRequest {
    KitChoice choice;
    bool forceRebuild = false; // "Force rebuild"
    bool teamListEmpty = false;
    QString bitmapPath; // the kit bitmap in use: the one picked last, else camiseta.bmp
    // Asked once the target and the bitmap are known to be fit; the job goes on on true only.
    std::function<bool(const QString& question)> confirm;
    // The bitmap has become the working copy camiseta.bmp (the window shows it).
    std::function<void(const QString& bitmapPath)> bitmapTaken;
};

struct MakeKitOutcome {
    bool made = false;
    // "End Program" came while a tool ran: the job took no further step and shows nothing.
    bool quitting = false;
    QString message; // "Kit Ready! Enjoy!", the refusal or the failed step; empty when nothing is said
    MsgIcon icon = MsgIcon::None;
};

MakeKitOutcome makeKit(const MakeKitRequest& request, const ToolRunner& run, const JobProgress& progress);

} // namespace lw
