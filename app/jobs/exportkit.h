// The kit export: the texture of the current choice taken out of the game (from its archive, or
// the loose copy in the game folder), its DXT1 pixels grafted behind a DDS template's header and
// converted by patcher2 to "test.tga", which the window then shows. Each step that fails is named;
// stale products are deleted before their producers run, so no old picture shows. No window:
// tools are started through a runner.
#pragma once

#include "core/kittarget.h"
#include "jobs/kitjobs.h"

#include <QString>

namespace lw {

struct ExportKitRequest {
    KitChoice choice;
    bool teamListEmpty = false;
};

struct ExportKitOutcome : KitJobOutcome {
    bool exported = false; // test.tga is this kit's picture
};

// `progress` is told an empty step once the target is chosen and files start to change.
ExportKitOutcome exportKit(const ExportKitRequest& request, const ToolRunner& run, const JobProgress& progress);

} // namespace lw
