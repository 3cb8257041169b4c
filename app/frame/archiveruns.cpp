// The archive tool's runs.
#include "frame/archiveruns.h"

#include "core/folders.h"
#include "core/wholefile.h"

#include <QDir>
#include <QFileInfo>

namespace lw {

// Runs the archive tool, puts its outcome into words and extracts single entries. A command goes
// through a runner, which may be replaced, and comes back as a run holding status, exit code and
// output; the text helpers prefer the tool's last printed line and differ in what they give when
// there is none. The extraction first rules out causes that have nothing to do with the entry,
// then runs the tool, and only then reads its exit status.
RunResult runTool(const ToolCommand& command) {
    return ejecutar(command.program, command.arguments, command.workingFolder, command.environment);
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

QString toolLastLine(const RunResult& run) {
    const QStringList lines = run.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Searched from the end, because the last lines may hold only blanks and become empty once
    // trimmed. From "reading", "-- nardex1: bad header" and a line of spaces the result is "bad
    // header".
    for (auto line = lines.crbegin(); line != lines.crend(); ++line) {
        QString reason = line->trimmed();
        if (reason.startsWith(QLatin1String("-- "))) reason = reason.mid(3).trimmed();
        // Tested after the "-- " is gone, since the name follows it. A run without a program name
        // leaves just ": ", two characters, and then nothing is cut.
        if (const QString name = QFileInfo(run.program).fileName() + QLatin1String(": ");
            name.size() > 2 && reason.startsWith(name))
            reason = reason.mid(name.size()).trimmed();
        if (!reason.isEmpty()) return reason;
    }
    return QString();
}

QString toolReason(const RunResult& run) {
    const QString reason = toolLastLine(run);
    return reason.isEmpty() ? toolFailure(run) : reason;
}

QString withToolReason(const QString& text, const RunResult& run) {
    const QString reason = toolLastLine(run);
    return reason.isEmpty() ? text : text + QLatin1String(": ") + reason;
}

QString archiveInFolder(const QString& folder, const QString& archive) {
    return QDir(folder).relativeFilePath(resolvePath(folder, archive));
}

ExtractResult extractFromArchive(const QString& folder, const QString& archive, const QString& entry,
                                 const QString& file, const ToolRunner& run) {
    ExtractResult result;
    const QString archiveName = archiveInFolder(folder, archive);
    // Checked before the run, so that a missing archive gets its own message and is not taken for
    // an unreadable one.
    if (!QFileInfo(QDir(folder).filePath(archiveName)).isFile()) {
        result.error = QStringLiteral("%1 is missing from %2").arg(archive, QDir::toNativeSeparators(folder));
        return result;
    }
    // The tool answers with a file in `folder`: where no file can be made, every entry would
    // look missing.
    if (const auto takesFiles = checkFolderTakesFiles(folder); !takesFiles) {
        result.error = takesFiles.error();
        return result;
    }
    const QString stale = resolvePath(folder, file);
    if (!removeIfPresent(stale)) {
        result.error = QStringLiteral("the old copy of %1 could not be deleted").arg(file);
        return result;
    }
    // Set only once the folder and the stale copy are dealt with; the earlier returns leave it
    // empty.
    result.file = QDir(folder).filePath(file);
    result.run = run(archiveExtractCommand(folder, archiveName, entry, file));
    // The exit code means something only for a tool that ran to its end, so a crash or a failed
    // start must not reach the switch.
    if (result.run.status != RunResult::Status::Exited) {
        result.error = toolFailure(result.run);
        return result;
    }
    switch (archiveExtractStatus(result.run.exitCode)) {
    case ExtractStatus::Extracted:
        // A good exit status is not enough: the entry counts as present only when the file is
        // really there.
        result.present = QFileInfo(result.file).isFile();
        if (!result.present) result.error = QStringLiteral("nardex1 wrote no %1").arg(file);
        break;
    // This is an answer, not a failure: `present` stays false and `error` stays empty, which is
    // how a caller tells a missing entry from a run that went wrong.
    case ExtractStatus::NoEntry: break;
    case ExtractStatus::Unreadable:
        result.unreadable = true;
        result.error = QStringLiteral("%1 cannot be read: %2").arg(archive, toolReason(result.run));
        break;
    case ExtractStatus::Failed:
        if (const QString reason = toolLastLine(result.run); !reason.isEmpty())
            result.error = QStringLiteral("%1 (%2)").arg(toolFailure(result.run), reason);
        else
            result.error = toolFailure(result.run);
        break;
    }
    return result;
}

} // namespace lw
