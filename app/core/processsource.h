// The process list as the windows see it. The windows end "the first running renderer" of this
// list; tests install a source that lists only the processes they started, so a test never ends
// a renderer it does not own.
#pragma once

#include "core/processlist.h"

#include <QList>
#include <functional>
#include <future>

namespace lw {

// A source may be called on a worker thread (the main window's start takes its first list
// there, so reading /proc overlaps building the window).
using ProcessSource = std::function<QList<ProcessEntry>()>;
// Installs another source (an empty function restores listProcesses).
void setWindowProcessSource(ProcessSource source);
QList<ProcessEntry> windowProcesses();
// Takes the list on a worker thread.
std::future<QList<ProcessEntry>> windowProcessesLater();

} // namespace lw
