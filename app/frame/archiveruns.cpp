// The archive tool's runs.
#include "frame/archiveruns.h"

#include "core/folders.h"
#include "core/wholefile.h"

#include <QDir>
#include <QFileInfo>

namespace lw {

RunResult runTool(const ToolCommand& command) {
    return ejecutar(command.program, command.arguments, command.workingFolder);
}

QString toolFailure(const RunResult& run) {
    const QString name = QFileInfo(run.program).fileName();
    switch (run.status) {
    case RunResult::Status::FailedToStart: return QStringLiteral("%1 could not be started: %2").arg(name, run.error);
    case RunResult::Status::Crashed: return QStringLiteral("%1 crashed: %2").arg(name, run.error);
    case RunResult::Status::Exited: break;
    }
    return run.exitCode == 0 ? QString() : QStringLiteral("%1 ended with status %2").arg(name).arg(run.exitCode);
}

QString archiveInFolder(const QString& folder, const QString& archive) {
    return QDir(folder).relativeFilePath(resolvePath(folder, archive));
}

ExtractResult extractFromArchive(const QString& folder, const QString& archive, const QString& entry,
                                 const QString& file) {
    ExtractResult result;
    const QString archiveName = archiveInFolder(folder, archive);
    if (!QFileInfo(QDir(folder).filePath(archiveName)).isFile()) {
        result.error = QStringLiteral("%1 is missing from %2").arg(archive, QDir::toNativeSeparators(folder));
        return result;
    }
    // The tool answers with a file in `folder`: where no file can be made, every entry would
    // look missing.
    if (const QString why = checkFolderTakesFiles(folder); !why.isEmpty()) {
        result.error = why;
        return result;
    }
    const QString stale = resolvePath(folder, file);
    if (!removeIfPresent(stale)) {
        result.error = QStringLiteral("the old copy of %1 could not be deleted").arg(file);
        return result;
    }
    result.file = QDir(folder).filePath(file);
    result.run = runTool(ArchiveExtractCommand(folder, archiveName, entry, file));
    // A missing entry ends the tool with a non-zero status; only a run that did not happen
    // leaves the question open.
    if (result.run.status != RunResult::Status::Exited) result.error = toolFailure(result.run);
    result.present = result.error.isEmpty() && QFileInfo(result.file).isFile();
    return result;
}

} // namespace lw
