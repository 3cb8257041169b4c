// A second program on one game folder: MAKE A KIT of one team's home kit, or the minikit import of
// its home picture, run as the windows run them (the game folder's job lock, then the job with the
// real tools), optionally pausing after the job's first texture or pack tool run. Prints the job's
// message; exit status 0 when the job did its work.
//
//     lw_test_kitjob kit|minikit PROGRAMFOLDER TEAM BITMAP PAUSE_MS [PAUSED_MARK]
//
// PAUSED_MARK, when given, is made once the pause has begun.
#include "core/folders.h"
#include "frame/joblock.h"
#include "frame/lockwait.h"
#include "jobs/importminikit.h"
#include "jobs/makekit.h"

#include <QApplication>
#include <QFile>
#include <QThread>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 6) return 2;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bool minikit = QByteArray(argv[1]) == "minikit";
    lw::setProgramFolder(QString::fromLocal8Bit(argv[2]));
    lw::installEventLoopLockWaiter();
    const int team = QByteArray(argv[3]).toInt();
    const QString bitmap = QString::fromLocal8Bit(argv[4]);
    const int pause = QByteArray(argv[5]).toInt();
    const QString mark = argc > 6 ? QString::fromLocal8Bit(argv[6]) : QString();

    lw::JobLock lock(QStringLiteral("MAKE A KIT"));
    if (lock.holdGameFolder() != lw::JobLock::FolderWait::Taken) {
        std::puts("the game folder's job lock could not be had");
        return 3;
    }
    bool paused = false;
    const lw::ToolRunner run = [&](const lw::ToolCommand& command) {
        const lw::RunResult result = lw::runTool(command);
        if (command.program == QLatin1String(minikit ? "nardex" : "patcher") && pause > 0 && !paused) {
            paused = true;
            if (!mark.isEmpty()) QFile(mark).open(QIODevice::WriteOnly);
            QThread::msleep(pause);
        }
        return result;
    };
    QString message;
    bool done = false;
    if (minikit) {
        const lw::MinikitOutcome outcome = lw::importMinikit({team, 0, bitmap}, run);
        message = outcome.message;
        done = outcome.imported;
    } else {
        lw::MakeKitRequest request;
        request.choice.teamId = team;
        request.choice.kitType = lw::KitType::Home;
        request.bitmapPath = bitmap;
        request.confirm = [](const QString&) { return true; };
        const lw::MakeKitOutcome outcome = lw::makeKit(request, run, [](const QString&) {});
        message = outcome.message;
        done = outcome.made;
    }
    std::puts(message.toLocal8Bit().constData());
    return done ? 0 : 1;
}
