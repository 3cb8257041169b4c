// Filling the windows' process list boxes.
#include "workshop/window_processes.h"

#include <QListWidget>

namespace lw {

QList<ProcessEntry> fillProcessList(QListWidget* list, QList<qint64>& ids, std::optional<QList<ProcessEntry>> taken) {
    const QList<ProcessEntry> processes = taken ? std::move(*taken) : windowProcesses();
    list->clear();
    ids.clear();
    QStringList texts;
    texts.reserve(processes.size());
    for (int i = 0; i < processes.size(); ++i) {
        texts.append(processItemText(i, processes[i]));
        ids.append(processes[i].pid);
    }
    list->addItems(texts); // one insertion for the view to lay out
    return processes;
}

} // namespace lw
