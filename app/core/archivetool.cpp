// Command lines of the archive tool.
#include "core/archivetool.h"

#include "gameformats/archivestatus.h"

namespace lw {

namespace {
// Turns each request into an argument list for one external program and turns that program's exit
// status back into an outcome. Nothing here starts a process: the caller runs the returned
// command, then hands the exit code of an extraction to the status function.
const QString archiveTool = QStringLiteral("nardex1");
}

ToolCommand archiveExtractCommand(const QString& folder, const QString& archive, const QString& entry,
                                  const QString& file) {
    return {archiveTool, {QStringLiteral("/e"), archive, entry, file}, folder};
}

ExtractStatus archiveExtractStatus(int exitCode) {
    switch (exitCode) {
    case kittools::archivestatus::done: return ExtractStatus::Extracted;
    case kittools::archivestatus::noentry: return ExtractStatus::NoEntry;
    case kittools::archivestatus::unreadable: return ExtractStatus::Unreadable;
    // A status outside the three named ones counts as a failure, so one added to the tool needs
    // its own case here.
    default: return ExtractStatus::Failed;
    }
}

ToolCommand archiveInsertCommand(const QString& folder, const QString& archive, const QString& entry,
                                 const QString& file) {
    return {archiveTool, {QStringLiteral("/i"), archive, entry, file, QStringLiteral("/c")}, folder};
}

ToolCommand archiveRebuildCommand(const QString& folder, const QString& archive) {
    return {archiveTool, {QStringLiteral("/r"), archive}, folder};
}

} // namespace lw
