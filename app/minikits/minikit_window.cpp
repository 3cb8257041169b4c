// Form1's controls, load, bitmap pick and import button.
#include "minikits/minikit_window.h"

#include "core/folders.h"
#include "core/settingsstore.h"
#include "core/wholefile.h"
#include "frame/archiveruns.h"
#include "frame/dialogs.h"
#include "frame/formcontrols.h"
#include "frame/jobcontrols.h"
#include "frame/joblock.h"
#include "frame/launcher.h"
#include "frame/sortedcombo.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>

namespace lw {

namespace {

// Client area 6000 x 4545 twips.
constexpr int formWidth = 6000 / 15;
// At 15 twips to the pixel the height is 4545 / 15 = 303 pixels, and the width above is 6000 / 15
// = 400.
constexpr int formHeight = 4545 / 15;

// Every setting this window reads through here belongs to the same application name; callers
// choose only section, key and fallback.
QString setting(const char* section, const char* key, const QString& fallback) {
    return settings().getSetting(QLatin1String(mainsettings::demoApp), QLatin1String(section), QLatin1String(key),
                                 fallback);
}

} // namespace

// The controls must be built before the load, which fills the lists and sets the picture through
// their pointers.
Form1::Form1(QWidget* parent, std::function<QList<QWidget*>()> jobControls)
    : ShapedWindow(parent), ownerJobControls_(std::move(jobControls)) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral(" Minikit Importer"));
    // Closing deletes the object, so it has to be created with new, and a pointer kept to it
    // dangles after the close.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(formWidth, formHeight);
    setPicture(programPicture(QStringLiteral("\\minikit_window.png")));
    buildControls();
    Form_Load();
}

void Form1::buildControls() {
    Label21 = caption(this, "Label21", QStringLiteral("Bitmap to be imported"), twipsRect(1200, 960, 1215, 255));
    // Already in pixels, unlike the twips around it: x 64 and width 113 match Combo2's 960 / 15
    // and 1695 / 15.
    Line1 = line(this, "Line1", QRect(64, 84, 113, 1));
    Label17 = caption(this, "Label17", QStringLiteral("Team"), twipsRect(960, 1320, 1335, 255));
    Combo2 = place(new QComboBox(this), "Combo2", twipsRect(960, 1560, 1695, 315));
    Label18 = caption(this, "Label18", QStringLiteral("Select Kit "), twipsRect(960, 1920, 1335, 255));
    Combo3 = place(new QComboBox(this), "Combo3", twipsRect(960, 2160, 1695, 315));
    Line2 = line(this, "Line2", QRect(64, 170, 113, 1));
    Command32 = pictureButton(this, QStringLiteral("Command32"), QStringLiteral("\\button_pick_bitmap.png"),
                              twipsRect(1080, 2640, 1455, 375), QStringLiteral("Load Bitmap"));
    Command30 = pictureButton(this, QStringLiteral("Command30"), QStringLiteral("\\button_import.png"),
                              twipsRect(1200, 3120, 1215, 375), QStringLiteral("Import"));
    Picture1 = place(new FormLabel(this), "Picture1", twipsRect(3480, 600, 1400, 3400));
    // The bitmap is stretched to fill the label, without keeping its proportions.
    Picture1->setScaledContents(true);
    Command26 = pictureButton(this, QStringLiteral("Command26"), QStringLiteral("\\button_end_program.png"),
                              twipsRect(4920, 240, 240, 245), QStringLiteral("X"));
    Command26->setToolTip(QStringLiteral("End Program"));

    // A list's click procedure runs when the user picks an item; the load runs it itself.
    connect(Combo2, &QComboBox::activated, this, &Form1::Combo2_Click);
    connect(Command26, &QPushButton::clicked, this, &Form1::Command26_Click);
    connect(Command30, &QPushButton::clicked, this, &Form1::Command30_Click);
    connect(Command32, &QPushButton::clicked, this, &Form1::Command32_Click);
}

// Every step that fails is passed over and the next one runs.
void Form1::Form_Load() {
    shapeWindow(QStringLiteral("\\FormShape2.shp"));
    LoadTeams();
    MinikitPath = setting("OPTION", "MINIKITPATH", QString());
    // Needs the teams already in the list. When the saved number selects nothing, Label21 keeps
    // its first text.
    if (setListIndex(Combo2, setting("kit", "number", QStringLiteral("0")))) Combo2_Click();
    {
        // Adding items to an empty combo box selects the first one and signals the change; the
        // blocker keeps that quiet during the load.
        const QSignalBlocker blocker(Combo3);
        Combo3->addItems({QStringLiteral("Home Kit"), QStringLiteral("Away Kit"), QStringLiteral("Third Kit")});
        Combo3->setCurrentIndex(0);
    }
    fitTogether({Combo2, Combo3});
    // Only a picture replaces the copy the import uses. A failed copy is passed over: the earlier
    // copy is shown, and the import copies the picked bitmap again.
    if (!MinikitPath.isEmpty() && readablePicture(MinikitPath)) (void)replaceByCopy(MinikitPath, minikitBitmapFile());
    // Shows the working copy and not MinikitPath, so a picture appears even when no path was
    // saved, provided an earlier copy exists.
    showBitmap(minikitBitmapFile());
}

// The main window's list without the referees' record. A team list that cannot be read, or is
// too large, leaves it empty; the main window's start has told why.
void Form1::LoadTeams() {
    fillSortedCombo(Combo2, withoutRefereeRecord(teamsOrNone(loadTeams())));
}

void Form1::Combo2_Click() {
    setFittedText(Label21, QStringLiteral("Kit Number ") + QString::number(Combo2->currentData().toInt()));
}

void Form1::Command26_Click() {
    // Qt defers the deletion that follows this close to the event loop, so the button's click
    // handler can still return normally.
    close();
}

void Form1::Command32_Click() {
    const QString file = dialogs().OpenFileName(this, QStringLiteral("bmp files (.bmp)|*.bmp"));
    // An empty name means the dialog was cancelled; the earlier bitmap and setting stay.
    if (file.isEmpty()) return;
    if (!readablePicture(file)) {
        dialogs().MsgBox(this, QStringLiteral("This file cannot be read as a picture:\n") + file, MsgButtons::Ok,
                         MsgIcon::Exclamation);
        return;
    }
    showBitmap(file);
    // Set before the copy is tried, so the import works from the new pick even if copying fails
    // here.
    MinikitPath = file;
    if (const auto copied = replaceByCopy(file, minikitBitmapFile()); !copied)
        dialogs().MsgBox(this, QStringLiteral("The bitmap could not be copied to camiseta.bmp: ") + copied.error(),
                         MsgButtons::Ok, MsgIcon::Exclamation);
    // Reached after a failed copy too: the next load reads this path and tries the copy again.
    settings().saveSetting(QLatin1String(mainsettings::demoApp), QStringLiteral("OPTION"),
                           QStringLiteral("MINIKITPATH"), file);
}

void Form1::Command30_Click() {
    JobLock lock(QStringLiteral("MINIKIT IMPORT"));
    if (refuseJob(lock, this)) return;
    ProcedureGuard guard(this);
    // Both refusals come before the request is built, so a refused import has changed neither the
    // picture nor the controls.
    if (refuseFolderJob(lock, this)) return;
    MinikitRequest request;
    // With no team selected the request keeps its default team id, and it is left to the import to
    // answer that.
    if (Combo2->currentIndex() >= 0) request.teamId = Combo2->currentData().toInt();
    // The position in the list is the value passed on: 0 for home, 1 for away, 2 for third.
    request.kitChoice = Combo3->currentIndex();
    request.bitmapPath = MinikitPath;
    MinikitOutcome outcome;
    {
        QList<QWidget*> controls{Combo2, Combo3, Command32, Command30, Command26};
        // The owner is asked anew at each import, so its list may change between imports. The test
        // is needed because calling an empty std::function throws.
        if (ownerJobControls_) controls += ownerJobControls_();
        // Must be a named object: a temporary would end on this very line, before the import runs.
        // The block closes ahead of the message box, which ends its effect there.
        const DisabledControls disabled(controls);
        outcome = importMinikit(request, runTool);
    }
    // Released before the message box, which would otherwise hold the game folder until the user
    // answers it.
    lock.releaseGameFolder();
    // When the program is quitting, neither the picture nor a message is touched any more.
    if (outcome.quitting) return;
    showBitmap(minikitBitmapFile());
    dialogs().MsgBox(this, outcome.message, MsgButtons::Ok, outcome.icon);
}

void Form1::showBitmap(const QString& path) {
    const QPixmap bitmap(path);
    // A missing or unreadable file gives a null pixmap; the picture shown before then stays.
    if (!bitmap.isNull()) Picture1->setPixmap(bitmap);
}

} // namespace lw
