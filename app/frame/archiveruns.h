// Runs of the archive tool through the run-and-wait launcher, and the extraction whose exit
// status tells whether an archive holds an entry or cannot be read.
#pragma once

#include "core/archivetool.h"
#include "frame/launcher.h"

#include <functional>

namespace lw {

// Runs a tool command through ejecutar.
RunResult runTool(const ToolCommand& command);

// Starts a tool and waits for its end; the program's runner is runTool. Jobs take one, so their
// tests can record the runs and stand in for a tool.
using ToolRunner = std::function<RunResult(const ToolCommand& command)>;

// Why a tool run did not do its job ("nardex1 ended with status 1"); empty when it exited with 0.
QString toolFailure(const RunResult& run);

// The last line the tool printed, without the "-- " of a fatal error or the tool's own name before
// it ("nardex1: "); empty when it printed nothing.
QString toolLastLine(const RunResult& run);

// The tool's own reason, the last line it printed; toolFailure when it printed none.
QString toolReason(const RunResult& run);

// `text` with the tool's last line after it ("TEXT: write error while writing to packfile (disk
// full?)"); `text` as it is when the tool printed nothing.
QString withToolReason(const QString& text, const RunResult& run);

// The archive's name as it is spelled in `folder` (found without regard to case), relative to it.
QString archiveInFolder(const QString& folder, const QString& archive);

struct ExtractResult {
    RunResult run;
    QString file;            // absolute path of the extracted file
    bool present = false;    // the tool took the entry out: the archive holds it
    bool unreadable = false; // the archive cannot be read; `error` is "ARCHIVE cannot be read: reason"
    QString
        error; // set when there is no answer (archive missing or unreadable, stale copy kept, folder takes no files, tool failed)
};

// Extracts `entry` of `archive` (both found in `folder` without regard to case) into `file` in
// `folder`. A stale copy of `file` is deleted first, so no old copy stands in for the entry.
ExtractResult extractFromArchive(const QString& folder, const QString& archive, const QString& entry,
                                 const QString& file, const ToolRunner& run = runTool);

} // namespace lw
