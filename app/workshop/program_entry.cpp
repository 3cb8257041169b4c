// The program's start: services first, then the main window.
#include "workshop/program_entry.h"

#include "core/folders.h"
#include "core/settingsstore.h"
#include "frame/dialogs.h"
#include "frame/keystate.h"
#include "workshop/main_window.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFontDatabase>

#include <future>

namespace lw {

int ProgramEntry(QApplication& app, const std::function<void(Form5&)>& shown) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Loomwright 2004 kit workshop"));
    parser.addHelpOption();
    const QCommandLineOption folderOption(
        QStringLiteral("program-folder"),
        QStringLiteral("The game's data folder that holds the programs (default: this program's folder)."),
        QStringLiteral("DIR"));
    parser.addOption(folderOption);
    parser.process(app);
    // The first text laid out fills the font database, the largest single step of the start;
    // a worker fills it (the database is thread-safe) while the services and the window's first
    // controls are made. Started after the options, as --help ends the program there.
    const std::future<void> fonts = std::async(std::launch::async, [] { QFontDatabase::families(); });

    QString folder = parser.isSet(folderOption) ? parser.value(folderOption) : QCoreApplication::applicationDirPath();
    setProgramFolder(QDir::cleanPath(QDir(folder).absolutePath()));

    SettingsStore store(SettingsStore::defaultFolder());
    setSettingsStore(&store);
    QtDialogs qtDialogs;
    setDialogs(&qtDialogs);
    const std::unique_ptr<KeyState> keys = makeSystemKeyState();
    setKeyState(keys.get());

    Form5 form;
    form.show();
    if (shown) shown(form);
    return app.exec();
}

} // namespace lw
