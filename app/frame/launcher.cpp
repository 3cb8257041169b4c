// The launchers: QProcess with an argument list and a working folder, waited for in a nested
// event loop that ends on the process's own signals (no polling).
#include "frame/launcher.h"

#include "core/folders.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>
#include <QWidget>

#include <cstdio>
#include <utility>

namespace lw {

namespace {
int waitDepth = 0;
bool quitAsked = false;

const char* const busyProperty = "lw_procedures";
const char* const closeProperty = "lw_close_deferred";

// Leaves the main loop without close events (the program ends at once), from the
// main loop itself so no procedure is left half-way.
void quitSoon() {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

// How much of a program's output is kept for its result: enough for its last lines.
constexpr qsizetype keptOutput = 4096;

RunResult runAndWait(const QString& program, const QStringList& args, const QString& workingFolder,
                     const QStringList& environment = {}) {
    RunResult result;
    result.program = programFile(program);
    QProcess process;
    process.setProgram(result.program);
    process.setArguments(args);
    process.setWorkingDirectory(workingFolder);
    process.setStandardInputFile(QProcess::nullDevice());
    if (!environment.isEmpty()) {
        QProcessEnvironment added = QProcessEnvironment::systemEnvironment();
        for (const QString& entry : environment) {
            const qsizetype equals = entry.indexOf(QLatin1Char('='));
            if (equals > 0) added.insert(entry.left(equals), entry.mid(equals + 1));
        }
        process.setProcessEnvironment(added);
    }
    // The output still reaches ours as it comes; its end is kept to say why a run failed.
    QByteArray output;
    const auto pass = [&] {
        for (auto [bytes, to] :
             {std::pair{process.readAllStandardOutput(), stdout}, std::pair{process.readAllStandardError(), stderr}}) {
            if (bytes.isEmpty()) continue;
            std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), to);
            std::fflush(to);
            output = (output + bytes).right(keptOutput);
        }
    };
    QObject::connect(&process, &QProcess::readyReadStandardOutput, pass);
    QObject::connect(&process, &QProcess::readyReadStandardError, pass);

    QEventLoop loop;
    bool failedToStart = false;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            failedToStart = true;
            loop.quit();
        }
    });
    process.start();
    if (!failedToStart && process.state() != QProcess::NotRunning) {
        ++waitDepth;
        loop.exec();
        // The application quitting ends every event loop; the tool is still never killed
        // half-way: wait for it without the loop.
        if (!failedToStart && process.state() != QProcess::NotRunning) process.waitForFinished(-1);
        --waitDepth;
    }
    pass();
    result.output = QString::fromLocal8Bit(output);
    if (failedToStart) {
        result.status = RunResult::Status::FailedToStart;
        result.error = process.errorString();
    } else if (process.exitStatus() == QProcess::CrashExit) {
        result.status = RunResult::Status::Crashed;
        result.error = process.errorString();
    } else {
        result.status = RunResult::Status::Exited;
        result.exitCode = process.exitCode();
    }
    result.quitting = quitAsked;
    if (quitAsked && waitDepth == 0) quitSoon();
    return result;
}
} // namespace

RunResult ejecutar(const QString& program, const QStringList& args, const QString& workingFolder,
                   const QStringList& environment) {
    return runAndWait(program, args, workingFolder, environment);
}

RunResult lanzar(const QString& program, const QStringList& args, const QString& workingFolder) {
    return runAndWait(program, args, workingFolder);
}

int waitingRuns() {
    return waitDepth;
}

QuitNotice& quitNotice() {
    static QuitNotice notice;
    return notice;
}

void quitWhenIdle() {
    quitAsked = true;
    emit quitNotice().requested();
    if (waitDepth == 0) quitSoon();
}

bool quitPending() {
    return quitAsked;
}

WaitScope::WaitScope() {
    ++waitDepth;
}

WaitScope::~WaitScope() {
    if (--waitDepth == 0 && quitAsked) quitSoon();
}

ProcedureGuard::ProcedureGuard(QWidget* window) : window_(window) {
    if (window_) window_->setProperty(busyProperty, window_->property(busyProperty).toInt() + 1);
}

ProcedureGuard::~ProcedureGuard() {
    if (!window_) return;
    const int left = window_->property(busyProperty).toInt() - 1;
    window_->setProperty(busyProperty, left);
    if (left == 0 && window_->property(closeProperty).toBool()) {
        window_->setProperty(closeProperty, false);
        QMetaObject::invokeMethod(window_.data(), &QWidget::close, Qt::QueuedConnection);
    }
}

bool ProcedureGuard::busy(const QWidget* window) {
    return window && window->property(busyProperty).toInt() > 0;
}

bool ProcedureGuard::deferClose(QWidget* window, QCloseEvent* event) {
    if (!busy(window)) return false;
    window->setProperty(closeProperty, true);
    event->ignore();
    return true;
}

} // namespace lw
