// The process list of the user's own processes, read from /proc, and the end of the first
// running renderer ("drc.exe").
#pragma once

#include <QList>
#include <QString>

namespace lw {

struct ProcessEntry {
    qint64 pid = 0;
    // The first word of the command line (argv[0], often a path), else the kernel's process name.
    QString name;
};

// The current user's processes in ascending pid order.
QList<ProcessEntry> listProcesses();

// The list box text of item i: "i\tname".
QString processItemText(int index, const ProcessEntry& entry);

// A renderer is a name whose last seven characters are exactly "drc.exe" (case included).
bool isRendererName(const QString& name);
// Index of the first renderer in list order, or -1.
int firstRenderer(const QList<ProcessEntry>& processes);

// Ends the first renderer of `processes` (SIGTERM); true when one was found and signalled.
bool endFirstRenderer(const QList<ProcessEntry>& processes);

} // namespace lw
