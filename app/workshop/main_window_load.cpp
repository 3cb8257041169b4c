// The main window's start-up: the file table patch, the process list, the shape, the four lists
// and the settings, in that order. A step that fails is skipped and the load goes on.
#include "workshop/main_window.h"

#include "core/filetable.h"
#include "core/folders.h"
#include "core/kitbitmap.h"
#include "core/refereekits.h"
#include "core/settingnumber.h"
#include "core/settingsstore.h"
#include "frame/dialogs.h"
#include "frame/formcontrols.h"
#include "frame/sortedcombo.h"
#include "workshop/window_processes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QSignalBlocker>

namespace lw {

namespace {

QString setting(const char* app, const char* section, const char* key, const char* fallback) {
    return settings().getSetting(QLatin1String(app), QLatin1String(section), QLatin1String(key),
                                 QLatin1String(fallback));
}

// "box = setting": only 0 and 1 are values of a box; the box's click procedure
// runs through its change signal, so only a changed value is written back.
void setBox(QCheckBox* check, const QString& text) {
    const std::optional<int> value = settingNumber(text);
    if (value == 0 || value == 1) check->setChecked(*value == 1);
}

// How long the start-up waits for another program's change in the data folder before it leaves
// fifa.fat unpatched for this run.
constexpr std::chrono::milliseconds startupLockWait{1000};

} // namespace

void Form5::Form_Load() {
    using namespace mainsettings;
    // Back up and patch the game's file table; a failure is told once the load is done. The
    // window comes up without waiting long for another program's change in the folder.
    QString fileTableFailure;
    if (const auto patched = patchGameFileTable(programFolder(), startupLockWait); !patched)
        fileTableFailure = QStringLiteral("The game's file table fifa.fat could not be patched: ") + patched.error();
    GameFolder = gameFolder();

    // The process list and the window's outline.
    ListProcesses(startList_.valid() ? std::optional(startList_.get()) : std::nullopt);
    shapeWindow(QStringLiteral("\\FormShape.shp"));

    // The resolutions; the list keeps showing its initial text until one is selected.
    {
        const QSignalBlocker blocker(Combo1);
        Combo1->addItems({QStringLiteral("640x480"), QStringLiteral("800x600"), QStringLiteral("1024x768")});
        Combo1->setCurrentIndex(-1);
        Combo1->setEditText(QStringLiteral("1024x768"));
    }
    fitText(Combo1);

    // The team list and the team chosen last. A list too large to be read is told once the load is
    // done; one that cannot be read leaves the list empty without a word, as a missing one does.
    const Result<void, TeamListError> teams = LoadTeams();
    KitNumber = setting(demoApp, "kit", "number", "0");
    if (setListIndex(Combo2, KitNumber)) Combo2_Click();

    // Kit types and referee kits.
    {
        const QSignalBlocker blocker(Combo3);
        Combo3->addItems({QStringLiteral("Home Kit"), QStringLiteral("Away Kit"), QStringLiteral("Third Kit"),
                          QStringLiteral("Training Kit"), QStringLiteral("Gk Kit")});
        Combo3->setCurrentIndex(-1);
    }
    fitText(Combo3);
    QList<Team> referees;
    for (const RefereeKit& kit : refereeKits) referees.append({QString::fromLatin1(kit.name), kit.id});
    fillSortedCombo(Combo4, referees);
    Combo4->setCurrentIndex(0);

    // Resolution and the two boxes.
    if (setListIndex(Combo1, setting(app, "OPTIONS", "Resolution", "0"))) Combo1_Click();
    setBox(Check1, setting(app, "OPTIONS", "Windowed", "0"));
    setBox(Check3, setting(app, "OPTIONS", "FORCE", "1"));

    // The kit bitmap: the one MAKE A KIT will use. The picked path is one setting for every game
    // folder, so the working copy here may be another game's older kit.
    KitBitmapPath = setting(demoApp, "OPTION", "KITPATH", "");
    Image2->setPixmap(QPixmap(kitBitmapInUse(KitBitmapPath)));

    // The kit type chosen last.
    const QString option = setting(demoApp, "kit", "option", "0");
    if (const std::optional<int> value = settingNumber(option)) {
        KitOption = *value;
        setListIndex(Combo3, option);
    }

    if (!fileTableFailure.isEmpty()) dialogs().MsgBox(this, fileTableFailure, MsgButtons::Ok, MsgIcon::Exclamation);
    if (!teams && teams.error().reason == TeamListFailure::TooLarge)
        dialogs().MsgBox(this, teams.error().message, MsgButtons::Ok, MsgIcon::Exclamation);
    for (const SettingsStore::RefusedFile& refused : settings().refusedFiles())
        dialogs().MsgBox(this, refusedSettingsMessage(refused), MsgButtons::Ok, MsgIcon::Exclamation);
}

QList<ProcessEntry> Form5::ListProcesses(std::optional<QList<ProcessEntry>> taken) {
    const QList<ProcessEntry> processes = fillProcessList(List1, ProcessIds, std::move(taken));
    if (List1->count() > 0) List1->setCurrentRow(0);
    return processes;
}

Result<void, TeamListError> Form5::LoadTeams() {
    const Result<QList<Team>, TeamListError> teams = loadTeams();
    fillSortedCombo(Combo2, teamsOrNone(teams));
    if (!teams) return fail(teams.error());
    return {};
}

} // namespace lw
