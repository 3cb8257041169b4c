// The user's own processes from /proc, and ending the first renderer among them.
#include "frame/processlist.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace lw {

namespace {
QString nameOf(const QString& dir) {
    QFile cmdline(dir + QStringLiteral("/cmdline"));
    if (cmdline.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = cmdline.readAll();
        const QByteArray first = bytes.left(bytes.indexOf('\0') < 0 ? bytes.size() : bytes.indexOf('\0'));
        if (!first.isEmpty()) return QString::fromLocal8Bit(first);
    }
    QFile comm(dir + QStringLiteral("/comm"));
    if (comm.open(QIODevice::ReadOnly)) return QString::fromLocal8Bit(comm.readAll()).trimmed();
    return QString();
}
} // namespace

QList<ProcessEntry> listProcesses() {
    QList<ProcessEntry> processes;
    const uid_t me = getuid();
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool numeric = false;
        const qint64 pid = entry.toLongLong(&numeric);
        if (!numeric || pid <= 0) continue;
        const QString dir = QStringLiteral("/proc/") + entry;
        struct stat info {};
        if (stat(QFile::encodeName(dir).constData(), &info) != 0 || info.st_uid != me) continue;
        const QString name = nameOf(dir);
        if (name.isEmpty()) continue; // gone meanwhile
        processes.append({pid, name});
    }
    std::sort(processes.begin(), processes.end(),
              [](const ProcessEntry& a, const ProcessEntry& b) { return a.pid < b.pid; });
    return processes;
}

QString processItemText(int index, const ProcessEntry& entry) {
    return QString::number(index) + QLatin1Char('\t') + entry.name;
}

bool isRendererName(const QString& name) {
    return name.endsWith(QLatin1String("drc.exe"), Qt::CaseSensitive);
}

int firstRenderer(const QList<ProcessEntry>& processes) {
    for (int i = 0; i < processes.size(); ++i) {
        if (isRendererName(processes[i].name)) return i;
    }
    return -1;
}

bool endFirstRenderer(const QList<ProcessEntry>& processes) {
    const int index = firstRenderer(processes);
    if (index < 0) return false;
    return ::kill(static_cast<pid_t>(processes[index].pid), SIGTERM) == 0;
}

} // namespace lw
