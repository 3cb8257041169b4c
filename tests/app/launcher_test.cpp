// The launchers and the guard that keeps a waiting window alive.
#include "core/folders.h"
#include "frame/launcher.h"

#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

namespace {
// Starts real child processes through ejecutar and lanzar, and closes a real window while a
// ProcedureGuard holds it. The runs wait inside an event loop, so timers fire and a further run
// can start before the first returns. The helper program takes a delay in milliseconds, a marker
// file to create and an optional exit code. The program folder and the environment belong to the
// whole test process, so tests that change them put them back.
const QString sleeper = QStringLiteral(SLEEPER_EXE);

class GuardedWindow : public QWidget {
protected:
    void closeEvent(QCloseEvent* event) override {
        // QWidget::closeEvent would accept the event and let the window go, so it is skipped while
        // the close is deferred.
        if (lw::ProcedureGuard::deferClose(this, event)) return;
        QWidget::closeEvent(event);
    }
};
} // namespace

TEST(Launcher, WaitsWhileTheEventLoopRunsAndReportsTheExitStatus) {
    QTemporaryDir dir;
    const QString marker = dir.filePath(QStringLiteral("marker"));
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(20);
    const lw::RunResult result =
        lw::ejecutar(sleeper, {QStringLiteral("300"), marker, QStringLiteral("3")}, dir.path());
    EXPECT_TRUE(QFile::exists(marker));
    // A wait that blocked the thread would leave the 20 ms timer without a single tick.
    EXPECT_GT(ticks, 0);
    EXPECT_EQ(result.status, lw::RunResult::Status::Exited);
    EXPECT_EQ(result.exitCode, 3);
    EXPECT_FALSE(result.succeeded());
    EXPECT_EQ(lw::waitingRuns(), 0);
}

TEST(Launcher, NestedRunsEachReturnAfterTheirOwnProgram) {
    QTemporaryDir dir;
    const QString outer = dir.filePath(QStringLiteral("outer"));
    const QString inner = dir.filePath(QStringLiteral("inner"));
    lw::RunResult innerResult;
    bool innerBeforeOuterEnd = false;
    int depthInside = 0;
    // Fires inside the outer run's wait, where the count is 1. The inner program ends near 100 ms
    // and the outer near 600, so the outer marker must still be absent when lanzar returns.
    QTimer::singleShot(50, [&] {
        depthInside = lw::waitingRuns();
        innerResult = lw::lanzar(sleeper, {QStringLiteral("50"), inner, QStringLiteral("0")}, dir.path());
        innerBeforeOuterEnd = !QFile::exists(outer);
    });
    const lw::RunResult outerResult =
        lw::ejecutar(sleeper, {QStringLiteral("600"), outer, QStringLiteral("4")}, dir.path());
    EXPECT_EQ(depthInside, 1);
    EXPECT_TRUE(innerBeforeOuterEnd);
    EXPECT_TRUE(innerResult.succeeded());
    EXPECT_EQ(outerResult.exitCode, 4);
    EXPECT_TRUE(QFile::exists(inner));
}

TEST(Launcher, MissingProgramFailsToStart) {
    QTemporaryDir dir;
    const lw::RunResult result = lw::ejecutar(dir.filePath(QStringLiteral("no-such-tool")), {}, dir.path());
    EXPECT_EQ(result.status, lw::RunResult::Status::FailedToStart);
    EXPECT_FALSE(result.started());
    EXPECT_FALSE(result.error.isEmpty());
}

TEST(Launcher, BareNamesRunFromTheProgramFolderInTheGivenWorkingFolder) {
    QTemporaryDir programs;
    QTemporaryDir work;
    ASSERT_TRUE(QFile::copy(sleeper, programs.filePath(QStringLiteral("Patcher"))));
    const QString saved = lw::programFolder();
    lw::setProgramFolder(programs.path());
    // The spelling in the code finds the program whatever its case on disk.
    const lw::RunResult result =
        lw::ejecutar(QStringLiteral("patcher"), {QStringLiteral("0"), QStringLiteral("m")}, work.path());
    lw::setProgramFolder(saved);
    EXPECT_TRUE(result.succeeded()) << result.error.toStdString();
    // The relative name m lands in the working folder, not beside the program.
    EXPECT_TRUE(QFile::exists(work.filePath(QStringLiteral("m"))));
}

// A run's own environment entries reach the program beside the inherited ones, and only that run.
TEST(Launcher, ARunsEnvironmentIsAddedToTheProgramsOwn) {
    QTemporaryDir dir;
    qputenv("LW_LAUNCHER_INHERITED", "kept");
    const QString script = QStringLiteral("printf '%s|%s\\n' \"$LW_LAUNCHER_ADDED\" \"$LW_LAUNCHER_INHERITED\"");
    // The first equals sign alone splits name from value, so a=b c arrives whole.
    const lw::RunResult added = lw::ejecutar(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script}, dir.path(),
                                             {QStringLiteral("LW_LAUNCHER_ADDED=a=b c")});
    // Run second, to show that the added entry did not stay in the process; the unset variable
    // prints as nothing.
    const lw::RunResult plain = lw::ejecutar(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script}, dir.path());
    qunsetenv("LW_LAUNCHER_INHERITED");
    EXPECT_EQ(added.output, QStringLiteral("a=b c|kept\n"));
    EXPECT_EQ(plain.output, QStringLiteral("|kept\n"));
}

TEST(Launcher, WindowCloseWaitsForTheProcedure) {
    GuardedWindow window;
    window.show();
    {
        lw::ProcedureGuard guard(&window);
        EXPECT_TRUE(lw::ProcedureGuard::busy(&window));
        EXPECT_FALSE(window.close());
        EXPECT_TRUE(window.isVisible());
    }
    EXPECT_FALSE(lw::ProcedureGuard::busy(&window));
    // The refused close is carried out after the guard is gone, without a second close(), but it
    // needs the event loop to run.
    QCoreApplication::processEvents();
    EXPECT_FALSE(window.isVisible());
}
