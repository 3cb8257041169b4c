// What the main window's kit jobs share: the progress they report and the kit target of the
// window's choice.
#pragma once

#include "core/kittarget.h"

#include <QString>

#include <functional>

namespace lw {

// Told the step a job has come to ("Making DXT1 Texture"); an empty step says the job has begun
// changing files before it names a step.
using JobProgress = std::function<void(const QString& step)>;

// The kit target of `choice` for `caller`. Where the team list is empty because the program
// folder holds no teams.ini, the refusal for want of a team says so.
Result<KitTarget, QString> kitJobTarget(const KitChoice& choice, bool teamListEmpty, KitCaller caller,
                                        const ArchiveHolds& holds);

} // namespace lw
