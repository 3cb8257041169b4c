// The archive tool's runs.
#include "frame/archiveruns.h"

#include "frame/folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace lw {

RunResult runTool(const ToolCommand& command) {
    return ejecutar(command.program, command.arguments, command.workingFolder);
}

ExtractResult extractFromArchive(const QString& folder, const QString& archive, const QString& entry,
                                 const QString& file) {
    ExtractResult result;
    const QString archivePath = resolvePath(folder, archive);
    if (!QFileInfo(archivePath).isFile()) {
        result.error = QStringLiteral("%1 is missing from %2").arg(archive, QDir::toNativeSeparators(folder));
        return result;
    }
    const QString stale = resolvePath(folder, file);
    if (QFileInfo::exists(stale) && !QFile::remove(stale)) {
        result.error = QStringLiteral("the old copy of %1 could not be deleted").arg(file);
        return result;
    }
    result.file = QDir(folder).filePath(file);
    result.run = runTool(ArchiveExtractCommand(folder, QDir(folder).relativeFilePath(archivePath), entry, file));
    if (!result.run.started()) {
        result.error = QStringLiteral("nardex1 could not be started: %1").arg(result.run.error);
    } else if (result.run.status == RunResult::Status::Crashed) {
        result.error = QStringLiteral("nardex1 crashed: %1").arg(result.run.error);
    }
    result.present = result.error.isEmpty() && QFileInfo(result.file).isFile();
    return result;
}

} // namespace lw
