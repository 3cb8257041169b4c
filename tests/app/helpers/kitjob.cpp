// A second program on one game folder: MAKE A KIT of one team's home kit, run as the main window
// runs it (the game folder's job lock, then the job with the real tools), optionally pausing after
// the texture tool. Prints the job's message; exit status 0 when the kit was made.
//
//     lw_test_kitjob PROGRAMFOLDER TEAM BITMAP PAUSE_MS [PAUSED_MARK]
//
// PAUSED_MARK, when given, is made once the pause after the texture tool has begun.
#include "core/folders.h"
#include "frame/joblock.h"
#include "frame/lockwait.h"
#include "jobs/makekit.h"

#include <QApplication>
#include <QFile>
#include <QThread>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 5) return 2;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    lw::setProgramFolder(QString::fromLocal8Bit(argv[1]));
    lw::installEventLoopLockWaiter();
    const int pause = QByteArray(argv[4]).toInt();
    const QString mark = argc > 5 ? QString::fromLocal8Bit(argv[5]) : QString();

    lw::JobLock lock(QStringLiteral("MAKE A KIT"));
    if (lock.holdGameFolder() != lw::JobLock::FolderWait::Taken) {
        std::puts("the game folder's job lock could not be had");
        return 3;
    }
    lw::MakeKitRequest request;
    request.choice.teamId = QByteArray(argv[2]).toInt();
    request.choice.kitType = lw::KitType::Home;
    request.bitmapPath = QString::fromLocal8Bit(argv[3]);
    request.confirm = [](const QString&) { return true; };
    const lw::ToolRunner run = [&](const lw::ToolCommand& command) {
        const lw::RunResult result = lw::runTool(command);
        if (command.program == QLatin1String("patcher") && pause > 0) {
            if (!mark.isEmpty()) QFile(mark).open(QIODevice::WriteOnly);
            QThread::msleep(pause);
        }
        return result;
    };
    const lw::MakeKitOutcome outcome = lw::makeKit(request, run, [](const QString&) {});
    std::puts(outcome.message.toLocal8Bit().constData());
    return outcome.made ? 0 : 1;
}
