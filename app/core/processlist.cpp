// The user's own processes from /proc, and ending the first renderer among them.
#include "core/processlist.h"

#include <QByteArray>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lw {

namespace {
// The whole of a small /proc file (empty when it cannot be read, as for a process gone meanwhile).
QByteArray readSmallFile(int dirFd, const char* path) {
    QByteArray bytes;
    const int fd = ::openat(dirFd, path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return bytes;
    char chunk[4096];
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        bytes.append(chunk, got);
    }
    ::close(fd);
    return bytes;
}

// The program named on the command line, or the kernel's short name when that is empty.
QString nameOf(int procFd, const char* pid) {
    const QByteArray cmdline = readSmallFile(procFd, (QByteArray(pid) + "/cmdline").constData());
    const qsizetype end = cmdline.indexOf('\0');
    const QByteArray first = cmdline.left(end < 0 ? cmdline.size() : end);
    if (!first.isEmpty()) return QString::fromLocal8Bit(first);
    return QString::fromLocal8Bit(readSmallFile(procFd, (QByteArray(pid) + "/comm").constData())).trimmed();
}

bool isAllDigits(const char* text) {
    if (!*text) return false;
    for (; *text; ++text) {
        if (*text < '0' || *text > '9') return false;
    }
    return true;
}
} // namespace

// Plain POSIX calls: this runs at every start, and other users' processes are skipped by their
// owner before any of their files is opened.
QList<ProcessEntry> listProcesses() {
    QList<ProcessEntry> processes;
    const uid_t me = getuid();
    DIR* proc = ::opendir("/proc");
    if (!proc) return processes;
    const int procFd = ::dirfd(proc);
    while (const dirent* entry = ::readdir(proc)) {
        if (!isAllDigits(entry->d_name)) continue;
        bool numeric = false;
        const qint64 pid = QByteArray(entry->d_name).toLongLong(&numeric);
        if (!numeric || pid <= 0) continue;
        struct stat info {};
        if (::fstatat(procFd, entry->d_name, &info, 0) != 0 || info.st_uid != me) continue;
        const QString name = nameOf(procFd, entry->d_name);
        if (name.isEmpty()) continue; // gone meanwhile
        processes.append({pid, name});
    }
    ::closedir(proc);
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
