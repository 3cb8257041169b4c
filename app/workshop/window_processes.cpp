// The windows' process source and list box filling.
#include "workshop/window_processes.h"

#include <QListWidget>

namespace lw {

namespace {
ProcessSource& source() {
    static ProcessSource s;
    return s;
}
} // namespace

void setWindowProcessSource(ProcessSource s) { source() = std::move(s); }

QList<ProcessEntry> windowProcesses() { return source() ? source()() : listProcesses(); }

QList<ProcessEntry> fillProcessList(QListWidget* list, QList<qint64>& ids) {
    const QList<ProcessEntry> processes = windowProcesses();
    list->clear();
    ids.clear();
    for (int i = 0; i < processes.size(); ++i) {
        list->addItem(processItemText(i, processes[i]));
        ids.append(processes[i].pid);
    }
    return processes;
}

} // namespace lw
