// The main window's kit choice and its kit jobs, MAKE A KIT (Command30), the export (Command31) and
// the preview (the view buttons Command2, 5, 6 and 7): each handler reads the controls into the
// job's request, runs the job under the job lock with the job controls off, and shows its outcome.
#include "workshop/main_window.h"

#include "core/kitbitmap.h"
#include "core/rendererscripts.h"
#include "frame/archiveruns.h"
#include "frame/dialogs.h"
#include "frame/joblock.h"
#include "frame/launcher.h"
#include "jobs/exportkit.h"
#include "jobs/makekit.h"
#include "jobs/previewkit.h"
#include "workshop/busy_notice.h"
#include "frame/jobcontrols.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <memory>
#include <optional>

namespace lw {

namespace {

const QString makeKitJob = QStringLiteral("MAKE A KIT");
const QString exportJob = QStringLiteral("The kit export");
const QString previewJob = QStringLiteral("The kit preview");

} // namespace

KitChoice Form5::kitChoice() const {
    KitChoice choice;
    if (Combo2->currentIndex() >= 0) choice.teamId = Combo2->currentData().toInt();
    const int type = Combo3->currentIndex();
    if (type >= int(KitType::Home) && type <= int(KitType::Goalkeeper)) choice.kitType = KitType(type);
    choice.referee = Check2->isChecked();
    if (Combo4->currentIndex() >= 0) choice.refereeKitId = Combo4->currentData().toInt();
    return choice;
}

QList<QWidget*> Form5::jobControls() const {
    return {Combo2,    Combo3,   Check2,   Combo4,   Check3,   Command30, Command31,
            Command32, Command2, Command5, Command6, Command7, Command1,  Command8};
}

void Form5::showBusy(const QString& text) {
    if (!busy_) {
        busy_ = std::make_unique<Form7>(this);
        busy_->placeOver(this);
        busy_->show();
    }
    if (!text.isEmpty()) busy_->Label1->setText(text);
}

void Form5::busyWaitOver() {
    if (!busy_) return;
    if (busyForWait_) {
        busy_.reset();
        busyForWait_ = false;
    } else {
        busy_->Label1->setText(stepBeforeWait_);
    }
}

void Form5::Command30_Click() {
    JobLock lock(makeKitJob);
    if (refuseJob(lock, this)) return;
    ProcedureGuard guard(this);
    if (refuseFolderJob(lock, this)) return;
    const DisabledControls disabled(jobControls());
    MakeKitRequest request;
    request.choice = kitChoice();
    request.forceRebuild = Check3->isChecked();
    request.teamListEmpty = Combo2->count() == 0;
    request.bitmapPath = kitBitmapInUse(KitBitmapPath);
    request.confirm = [this](const QString& question) {
        return dialogs().MsgBox(this, question, MsgButtons::YesNo) == MsgAnswer::Yes;
    };
    request.bitmapTaken = [this](const QString& bitmap) { Image2->setPixmap(QPixmap(bitmap)); };
    // The busy notice stays up until the outcome has been shown.
    const auto progress = [this](const QString& step) {
        busyForWait_ = false;
        showBusy(step);
    };
    const MakeKitOutcome outcome = makeKit(request, runTool, progress);
    lock.releaseGameFolder();
    if (!outcome.message.isEmpty() && !quitPending())
        dialogs().MsgBox(this, outcome.message, MsgButtons::Ok, outcome.icon);
    busy_.reset();
}

// Keeps where the job found the kit and what it ran, and says how it ended.
void Form5::showKitJobOutcome(const KitJobOutcome& outcome) {
    if (!outcome.bigFile.isEmpty()) {
        BigFile = outcome.bigFile;
        TextureFile = outcome.textureFile;
    }
    if (!outcome.commandLine.isEmpty()) CmdLine = outcome.commandLine;
    if (!outcome.message.isEmpty() && !quitPending())
        dialogs().MsgBox(this, outcome.message, MsgButtons::Ok, outcome.icon);
}

// The runner of a job whose controls go off before its first tool run (a refusal that runs no
// tool is said with them on).
ToolRunner Form5::offWhileRunning(std::optional<DisabledControls>& disabled) const {
    return [this, &disabled](const ToolCommand& command) {
        if (!disabled) disabled.emplace(jobControls());
        return runTool(command);
    };
}

void Form5::Command31_Click() {
    ProcedureGuard guard(this);
    JobLock lock(exportJob);
    if (refuseJob(lock, this) || refuseFolderJob(lock, this)) return;
    std::optional<DisabledControls> disabled;
    const ExportKitOutcome outcome =
        exportKit({kitChoice(), Combo2->count() == 0}, offWhileRunning(disabled), [&](const QString&) {
            if (!disabled) disabled.emplace(jobControls());
        });
    lock.releaseGameFolder();
    showKitJobOutcome(outcome);
    if (!outcome.exported) return;

    if (form2_) form2_->close();
    form2_ = new Form2(this);
    QString why;
    if (!form2_->Form_Load(&why)) {
        delete form2_;
        dialogs().MsgBox(this, QStringLiteral("The exported picture cannot be shown: %1").arg(why), MsgButtons::Ok,
                         MsgIcon::Exclamation);
        return;
    }
    form2_->show();
}

void Form5::Command2_Click() {
    ViewButton(rendererscript::frontView);
}
void Form5::Command5_Click() {
    ViewButton(rendererscript::view144);
}
void Form5::Command6_Click() {
    ViewButton(rendererscript::view159);
}
void Form5::Command7_Click() {
    ViewButton(rendererscript::view145);
}

void Form5::ViewButton(int view) {
    ProcedureGuard guard(this);
    // One renderer at a time: a preview holds the job lock until its renderer has ended.
    JobLock lock(previewJob);
    if (!lock.held() && !quitPending() && JobLock::runningJob() == previewJob) {
        dialogs().MsgBox(this, QStringLiteral("The renderer is already showing a kit. End it first."), MsgButtons::Ok,
                         MsgIcon::Exclamation);
        return;
    }
    if (refuseJob(lock, this) || refuseFolderJob(lock, this)) return;
    PreviewKitRequest request;
    request.choice = kitChoice();
    request.teamListEmpty = Combo2->count() == 0;
    request.view = view;
    request.resolution = Combo1->currentText();
    request.windowed = Check1->isChecked();
    request.startRenderer = [](const ToolCommand& command) {
        return lanzar(command.program, command.arguments, command.workingFolder);
    };
    // The renderer shows this choice until it ends, with the key watch on; no other job starts meanwhile.
    std::optional<DisabledControls> disabled;
    const PreviewKitOutcome outcome = previewKit(request, offWhileRunning(disabled), [&](const QString&) {
        Timer1->start();
        if (!disabled) disabled.emplace(jobControls());
    });
    lock.releaseGameFolder();
    showKitJobOutcome(outcome);
}

} // namespace lw
