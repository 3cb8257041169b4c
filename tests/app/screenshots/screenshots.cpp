// lw_screenshots DATAFOLDER OUTFOLDER: shows the main window and its companion windows on a game's
// data folder (settings in a temporary folder, no dialog or key waits for anyone) and writes a
// picture of each into OUTFOLDER. scripts/screenshots runs it on the demo game.
#include "frame/dialogs.h"
#include "core/folders.h"
#include "frame/keystate.h"
#include "core/settingsstore.h"
#include "minikits/minikit_window.h"
#include "workshop/busy_notice.h"
#include "workshop/help_window.h"
#include "workshop/main_window.h"
#include "workshop/team_editor.h"
#include "workshop/window_processes.h"
#include "sharing/sharing_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>

using namespace lw;

namespace {

bool save(QWidget* window, const QString& folder, const QString& name) {
    // A window not exposed in time is given a further 200 ms and then grabbed anyway.
    if (!QTest::qWaitForWindowExposed(window)) QTest::qWait(200);
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".png");
    if (!window->grab().save(path)) {
        std::fprintf(stderr, "lw_screenshots: couldn't write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    // QApplication has already taken out the Qt options it recognises, so just the program's own
    // arguments are counted.
    if (argc != 3) {
        std::fprintf(stderr, "usage: lw_screenshots DATAFOLDER OUTFOLDER\n");
        return 2;
    }
    const QString out = QDir(QString::fromLocal8Bit(argv[2])).absolutePath();
    QDir().mkpath(out);
    setProgramFolder(QDir(QString::fromLocal8Bit(argv[1])).absolutePath());
    QTemporaryDir settingsFolder;
    SettingsStore store(settingsFolder.filePath(QStringLiteral("settings")));
    setSettingsStore(&store);
    store.saveSetting(QStringLiteral("Loomwright DEMO 2004"), QStringLiteral("kit"), QStringLiteral("number"),
                      QStringLiteral("1"));
    ScriptedDialogs dialogs;
    setDialogs(&dialogs);
    FakeKeyState keys;
    setKeyState(&keys);
    // An empty list keeps the processes of the machine at hand out of the pictures.
    setWindowProcessSource([] { return QList<ProcessEntry>(); });

    bool ok = true;
    {
        Form5 form;
        // With both timers stopped, nothing they do can alter the form between pictures; Timer2's
        // handler is called by hand further down.
        form.Timer1->stop();
        form.Timer2->stop();
        form.show();
        // The &= evaluates its right side even when ok is already false, so one failed picture
        // does not stop the others.
        ok &= save(&form, out, QStringLiteral("Form5"));
        form.Check2->click();
        ok &= save(&form, out, QStringLiteral("Form5-referee"));
        form.Timer2_Timer();
        // A companion window that was not created is skipped without counting as a failure.
        if (form.form6()) ok &= save(form.form6(), out, QStringLiteral("Form6"));
        QTest::mouseClick(form.Command1, Qt::LeftButton);
        if (form.form1()) ok &= save(form.form1(), out, QStringLiteral("Form1"));
        QTest::mouseClick(form.Command8, Qt::LeftButton);
        if (form.sharingWindow()) ok &= save(form.sharingWindow(), out, QStringLiteral("frmFTP"));
    }
    {
        Form7 notice;
        notice.Label1->setText(QStringLiteral("Making DXT1 Texture"));
        notice.show();
        ok &= save(&notice, out, QStringLiteral("Form7"));
    }
    {
        Form4 editor;
        editor.LoadTeams();
        editor.ListProcesses();
        editor.show();
        ok &= save(&editor, out, QStringLiteral("Form4"));
    }
    return ok ? 0 : 1;
}
