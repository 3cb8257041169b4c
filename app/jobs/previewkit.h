// The kit preview: the kit of the current choice is taken out of its archive when needed, the view
// written into the renderer script, the kit's class into the other, and the renderer started in
// the game folder until the key watch or "End Program" ends it. Everything that could stop the
// preview is checked before either script is written; an archive that cannot be read stops it
// before either is written too. No window: the archive tool goes through a runner, the renderer
// through the request.
#pragma once

#include "core/kittarget.h"
#include "jobs/kitjobs.h"

#include <QString>

namespace lw {

struct PreviewKitRequest {
    KitChoice choice;
    bool teamListEmpty = false;
    int view = 0;       // the view button's view (rendererscript::frontView, ...)
    QString resolution; // as typed: "800x600"
    bool windowed = false;
    // Starts the renderer and returns when it has ended (the window's launcher, with the key watch
    // on and the job controls off meanwhile).
    ToolRunner startRenderer;
};

struct PreviewKitOutcome : KitJobOutcome {
    bool shown = false; // the renderer ran
};

// `progress` is told an empty step just before the renderer starts.
PreviewKitOutcome previewKit(const PreviewKitRequest& request, const ToolRunner& run, const JobProgress& progress);

} // namespace lw
