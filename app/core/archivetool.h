// The archive tool `nardex1` as the main program calls it: the command lines for taking an entry
// out of a BIG archive, putting a file in as an entry and rebuilding an archive, each as the
// program, its argument list and the folder it runs in.
#pragma once

#include <QString>
#include <QStringList>

namespace lw {

struct ToolCommand {
    QString program; // a bare name is the copy in the program folder
    QStringList arguments;
    QString workingFolder;        // archive and file names are relative to it
    QStringList environment = {}; // "NAME=value" entries added to the program's environment
};

// "nardex1 /e ARCHIVE ENTRY FILE": writes the entry's bytes to FILE; no file when the entry is missing.
// The exit status alone tells the outcomes apart.
ToolCommand archiveExtractCommand(const QString& folder, const QString& archive, const QString& entry,
                                  const QString& file);
enum class ExtractStatus {
    Extracted,  // the file holds the entry's bytes
    NoEntry,    // the archive was read and holds no such entry
    Unreadable, // the archive cannot be opened or read
    Failed,     // anything else (the file could not be written)
};
ExtractStatus archiveExtractStatus(int exitCode);

// "nardex1 /i ARCHIVE ENTRY FILE /c": stores FILE's bytes as the entry, adding it when missing.
ToolCommand archiveInsertCommand(const QString& folder, const QString& archive, const QString& entry,
                                 const QString& file);
// "nardex1 /r ARCHIVE": rewrites the archive.
ToolCommand archiveRebuildCommand(const QString& folder, const QString& archive);

} // namespace lw
