// The two launchers every tool run goes through. They start a program with an argument list in
// an explicit working folder (never through a shell) and wait for its end in a nested event
// loop, so windows repaint and timers fire meanwhile; calls nest.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class QCloseEvent;
class QWidget;

namespace lw {

struct RunResult {
    enum class Status { FailedToStart, Crashed, Exited };
    Status status = Status::FailedToStart;
    int exitCode = -1; // meaningful for Exited
    QString program;   // the resolved program path
    QString error;     // why it failed to start or crashed
    QString output;    // the end of what it printed (a few KiB at most), where a tool says why it failed
    // "End Program" was asked for while this (or an outer) run waited: the job must take no
    // further step; the program ends once the outermost wait has returned.
    bool quitting = false;

    bool started() const { return status != Status::FailedToStart; }
    bool succeeded() const { return status == Status::Exited && exitCode == 0; }
};

// Runs `program` (a bare name is the copy in the program folder, see programFile) with `args`
// in `workingFolder` and returns when it has ended. Output goes on to our own stdout/stderr.
// `environment` ("NAME=value") is added to the program's environment.
RunResult ejecutar(const QString& program, const QStringList& args, const QString& workingFolder,
                   const QStringList& environment = {});
// The same, for the renderer.
RunResult lanzar(const QString& program, const QStringList& args, const QString& workingFolder);

// How many launcher waits are in progress (nested calls count each).
int waitingRuns();

// "End Program": quits the application now when no run waits, otherwise once the outermost
// wait has returned (the running tool is never killed); RunResult::quitting tells the job.
void quitWhenIdle();
bool quitPending();

// Tells waits that can stop at once (a transfer) that "End Program" was asked.
class QuitNotice : public QObject {
    Q_OBJECT
signals:
    void requested();
};
QuitNotice& quitNotice();

// Held by a procedure for as long as it waits in a nested loop on something other than a tool
// (a transfer), so that "End Program" meanwhile also waits for it to return.
class WaitScope {
public:
    WaitScope();
    ~WaitScope();
    WaitScope(const WaitScope&) = delete;
    WaitScope& operator=(const WaitScope&) = delete;
};

// Held by a window's procedure for as long as it may wait on a launcher, so the window is not
// destroyed under it:
//
//     void Form5::Command30_Click() {
//         lw::ProcedureGuard guard(this);
//         ... lw::ejecutar(...) ...
//     }
//     void Form5::closeEvent(QCloseEvent* e) { if (lw::ProcedureGuard::deferClose(this, e)) return; ... }
//
// deferClose ignores the close while a guard on the window lives and closes the window again
// when the last guard ends.
class ProcedureGuard {
public:
    explicit ProcedureGuard(QWidget* window);
    ~ProcedureGuard();
    ProcedureGuard(const ProcedureGuard&) = delete;
    ProcedureGuard& operator=(const ProcedureGuard&) = delete;

    static bool busy(const QWidget* window);
    // True when the close was deferred (the event is then ignored).
    static bool deferClose(QWidget* window, QCloseEvent* event);

private:
    QPointer<QWidget> window_;
};

} // namespace lw
