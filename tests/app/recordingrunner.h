// A tool runner for the windowless job tests: it records every run and starts the real tool unless
// the test gives a result for that run instead (a failure in the tool's own words, or the real tool
// on a disk that fills up); and a file layer that fails chosen steps of the saves into one folder
// or onto one file, the way a full disk or a refused rename would.
#pragma once

#include "core/folders.h"
#include "frame/archiveruns.h"
#include "frame/launcher.h"
#include "host/durablesave.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <cerrno>
#include <csignal>
#include <functional>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include <sys/resource.h>

namespace lwtest {

struct ToolRun {
    QString program;
    QStringList args;
    QString folder;
    bool operator==(const ToolRun&) const = default;
    // "nardex1 /e a b c": the program and its arguments as one line.
    QString line() const { return (QStringList{program} + args).join(QLatin1Char(' ')); }
};

inline void PrintTo(const ToolRun& run, std::ostream* out) {
    *out << run.program.toStdString() << " [" << run.args.join(QLatin1Char('|')).toStdString() << "] in "
         << run.folder.toStdString();
}

// Records every run and starts the real tool unless `instead` gives a result for it.
struct Recorder {
    QList<ToolRun> runs;
    std::function<std::optional<lw::RunResult>(const ToolRun&)> instead;

    lw::ToolRunner runner() {
        return [this](const lw::ToolCommand& command) {
            runs.append({command.program, command.arguments, command.workingFolder});
            if (instead) {
                if (std::optional<lw::RunResult> result = instead(runs.last())) return *result;
            }
            return lw::runTool(command);
        };
    }
    QStringList lines() const {
        QStringList all;
        for (const ToolRun& run : runs) all.append(run.line());
        return all;
    }
};

// A run that ended by itself with `code`.
inline lw::RunResult exited(int code, const QString& program = QString()) {
    lw::RunResult result;
    result.status = lw::RunResult::Status::Exited;
    result.exitCode = code;
    result.program = program;
    return result;
}

// For a Recorder's `instead`: each run whose first argument is `argument` ends with `code`, as a
// failing tool's would; every other run starts the real tool.
inline std::function<std::optional<lw::RunResult>(const ToolRun&)> failing(const QString& argument, int code) {
    return [argument, code](const ToolRun& run) -> std::optional<lw::RunResult> {
        if (run.args.first() == argument) return exited(code, run.program);
        return std::nullopt;
    };
}

// For a Recorder's `instead`: each run whose first argument is `argument` ends with `code` after
// printing `output`, as a tool that says why it failed would.
inline std::function<std::optional<lw::RunResult>(const ToolRun&)> failingWith(const QString& argument, int code,
                                                                               const QString& output) {
    return [argument, code, output](const ToolRun& run) -> std::optional<lw::RunResult> {
        if (run.args.value(0) != argument) return std::nullopt;
        lw::RunResult result = exited(code, lw::programFile(run.program));
        result.output = output;
        return result;
    };
}

// For a Recorder's `instead`: each run whose first argument is `argument` starts the real tool
// with no file of more than `bytes` bytes allowed to it, so that its writes past that fail as on
// a full disk (the system says "File too large"); every other run starts the real tool.
inline std::function<std::optional<lw::RunResult>(const ToolRun&)> diskFullUnder(const QString& argument,
                                                                                 qint64 bytes) {
    return [argument, bytes](const ToolRun& run) -> std::optional<lw::RunResult> {
        if (run.args.value(0) != argument) return std::nullopt;
        lw::RunResult result;
        result.program = lw::programFile(run.program);
        QProcess process;
        process.setProgram(result.program);
        process.setArguments(run.args);
        process.setWorkingDirectory(run.folder);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.setChildProcessModifier([bytes] {
            const rlimit limit{rlim_t(bytes), rlim_t(bytes)};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            std::signal(SIGXFSZ, SIG_IGN); // the write fails instead of ending the tool
        });
        process.start();
        if (!process.waitForFinished(60000)) return result;
        result.status = process.exitStatus() == QProcess::NormalExit ? lw::RunResult::Status::Exited
                                                                     : lw::RunResult::Status::Crashed;
        result.exitCode = process.exitCode();
        result.output = QString::fromLocal8Bit(process.readAll());
        return result;
    };
}

// Fails, for the saves whose temporary file is made in `writeFolder`, every write (no space
// left); and each rename onto a path ending in `to` (or from one ending in `from`) of a rule once
// `letThrough` of them have gone through. Every other step goes to the real files.
class SaveFaults : public durable::FileLayer {
public:
    struct RenameFault {
        std::string to;
        std::string from;
        int letThrough = 0;
    };
    std::string writeFolder;
    std::vector<RenameFault> renames;

    int createTemp(std::string& pattern) override {
        const int fd = FileLayer::createTemp(pattern);
        if (fd >= 0 && !writeFolder.empty() && pattern.substr(0, pattern.rfind('/')) == writeFolder)
            failing_.insert(fd);
        return fd;
    }
    ssize_t write(int fd, const void* data, std::size_t size) override {
        return failing_.contains(fd) ? fault(ENOSPC) : FileLayer::write(fd, data, size);
    }
    ssize_t copyRange(int from, std::uint64_t offset, int to, std::size_t size) override {
        return failing_.contains(to) ? fault(ENOSPC) : FileLayer::copyRange(from, offset, to, size);
    }
    int close(int fd) override {
        failing_.erase(fd);
        return FileLayer::close(fd);
    }
    int rename(const std::string& from, const std::string& to) override {
        for (RenameFault& rule : renames) {
            const bool matches =
                (!rule.to.empty() && to.ends_with(rule.to)) || (!rule.from.empty() && from.ends_with(rule.from));
            if (matches && rule.letThrough-- <= 0) return fault(EXDEV);
        }
        return FileLayer::rename(from, to);
    }

private:
    static int fault(int err) {
        errno = err;
        return -1;
    }
    std::set<int> failing_;
};

} // namespace lwtest
