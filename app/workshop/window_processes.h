// The process list as the windows see it. The windows end "the first running renderer" of this
// list; tests install a source that lists only the processes they started, so a test never ends
// a renderer it does not own.
#pragma once

#include "frame/processlist.h"

#include <QList>
#include <functional>

class QListWidget;

namespace lw {

using ProcessSource = std::function<QList<ProcessEntry>()>;
// Installs another source (an empty function restores listProcesses).
void setWindowProcessSource(ProcessSource source);
QList<ProcessEntry> windowProcesses();

// Refills a window's process list box ("i\tname" per item) and its ids; gives the entries.
QList<ProcessEntry> fillProcessList(QListWidget* list, QList<qint64>& ids);

} // namespace lw
