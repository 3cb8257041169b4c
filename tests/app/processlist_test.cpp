// The process list and the end of the first renderer.
#include "core/processlist.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

TEST(ProcessList, RecognisesRendererNamesByTheirLastSevenCharacters) {
    const std::vector<std::pair<const char*, bool>> cases = {{"drc.exe", true},   {"/games/FIFA 2004/drc.exe", true},
                                                             {"mydrc.exe", true}, {"DRC.EXE", false},
                                                             {"Drc.exe", false},  {"drc.exe.bak", false},
                                                             {"drc.exe ", false}, {"rc.exe", false},
                                                             {"", false}};
    for (const auto& [name, renderer] : cases) EXPECT_EQ(lw::isRendererName(QString::fromUtf8(name)), renderer) << name;
    EXPECT_EQ(lw::processItemText(3, {42, QStringLiteral("drc.exe")}), QStringLiteral("3\tdrc.exe"));
}

TEST(ProcessList, EndsOnlyTheFirstRendererInListOrder) {
    QTemporaryDir dir;
    const QString renderer = dir.filePath(QStringLiteral("drc.exe"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(SLEEPER_EXE), renderer));
    std::vector<std::unique_ptr<QProcess>> running;
    for (int i = 0; i < 2; ++i) {
        running.push_back(std::make_unique<QProcess>());
        running.back()->start(renderer, {QStringLiteral("20000")});
        ASSERT_TRUE(running.back()->waitForStarted());
    }
    // Only our two renderers are looked at, so renderers that other tests may run at the same
    // time are left alone; a process that is no renderer goes in front of them (pids may wrap,
    // so this program's own place in the real list is not known).
    QList<lw::ProcessEntry> ours;
    for (const lw::ProcessEntry& entry : lw::listProcesses()) {
        for (const auto& process : running) {
            if (entry.pid == process->processId()) ours.append(entry);
        }
    }
    ASSERT_EQ(ours.size(), 2);
    EXPECT_EQ(ours[0].name, renderer);
    EXPECT_EQ(ours[1].name, renderer);
    ours.prepend({QCoreApplication::applicationPid(), QStringLiteral("app_tests")});
    EXPECT_EQ(lw::firstRenderer(ours), 1);
    EXPECT_TRUE(lw::endFirstRenderer(ours));
    QProcess* first = running[0]->processId() == ours[1].pid ? running[0].get() : running[1].get();
    QProcess* second = first == running[0].get() ? running[1].get() : running[0].get();
    EXPECT_TRUE(first->waitForFinished(5000));
    EXPECT_EQ(first->exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(second->state(), QProcess::Running);
    second->kill();
    second->waitForFinished(5000);
    EXPECT_FALSE(lw::endFirstRenderer({{1, QStringLiteral("bash")}}));
}
