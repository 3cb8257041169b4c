// The windows' process source: the system's list unless a test installed another.
#include "core/processsource.h"

namespace lw {

namespace {
ProcessSource& source() {
    static ProcessSource s;
    return s;
}
} // namespace

void setWindowProcessSource(ProcessSource s) {
    source() = std::move(s);
}

QList<ProcessEntry> windowProcesses() {
    return source() ? source()() : listProcesses();
}

std::future<QList<ProcessEntry>> windowProcessesLater() {
    ProcessSource s = source() ? source() : ProcessSource(listProcesses);
    return std::async(std::launch::async, std::move(s));
}

} // namespace lw
