// Runs of the archive tool through the run-and-wait launcher, and the extraction whose output
// file tells whether an archive holds an entry.
#pragma once

#include "core/archivetool.h"
#include "frame/launcher.h"

namespace lw {

// Runs a tool command through ejecutar.
RunResult runTool(const ToolCommand& command);

// Why a tool run did not do its job ("nardex1 ended with status 1"); empty when it exited with 0.
QString toolFailure(const RunResult& run);

// The archive's name as it is spelled in `folder` (found without regard to case), relative to it.
QString archiveInFolder(const QString& folder, const QString& archive);

struct ExtractResult {
    RunResult run;
    QString file;         // absolute path of the extracted file
    bool present = false; // the file exists after the run: the archive holds the entry
    QString error;        // set when the answer cannot be trusted (archive missing, stale copy kept, folder takes no
                          // files, tool not run)
};

// Extracts `entry` of `archive` (both found in `folder` without regard to case) into `file` in
// `folder`. A stale copy of `file` is deleted first, so its presence afterwards means the
// archive holds the entry.
ExtractResult extractFromArchive(const QString& folder, const QString& archive, const QString& entry,
                                 const QString& file);

} // namespace lw
