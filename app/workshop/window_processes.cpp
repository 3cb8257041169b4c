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

std::future<QList<ProcessEntry>> windowProcessesLater() {
    ProcessSource s = source() ? source() : ProcessSource(listProcesses);
    return std::async(std::launch::async, std::move(s));
}

QList<ProcessEntry> fillProcessList(QListWidget* list, QList<qint64>& ids,
                                    std::optional<QList<ProcessEntry>> taken) {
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
