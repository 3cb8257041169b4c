// The kit preview: the kit of the current choice is taken out of its archive when needed, the view
// button's view written into the renderer script, the kit's class into the other, and the
// renderer started in the game folder until the key watch or "End Program" ends it. An archive
// that cannot be read stops it before either script is written. One preview at a time, and none
// while another kit job runs.
#include "workshop/main_window.h"

#include "core/drccommandline.h"
#include "core/folders.h"
#include "core/rendererscripts.h"
#include "frame/archiveruns.h"
#include "frame/dialogs.h"
#include "frame/joblock.h"
#include "frame/launcher.h"
#include "workshop/job_controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QTimer>

#include <optional>

namespace lw {

namespace {

const QString previewJob = QStringLiteral("The kit preview");

} // namespace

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
    if (refuseJob(lock, this)) return;
    // Everything that could stop the preview is checked before either script is written.
    if (!validResolution(Combo1->currentText())) {
        dialogs().MsgBox(this,
                         QStringLiteral("\"%1\" is not a screen resolution. Give it as width x height in pixels, "
                                        "for example 800x600.")
                             .arg(Combo1->currentText()),
                         MsgButtons::Ok, MsgIcon::Exclamation);
        return;
    }
    QString failed =
        rendererscript::checkScript(programPath(QLatin1String(rendererscript::viewFile)), rendererscript::viewOffsets);
    if (failed.isEmpty())
        failed = rendererscript::checkScript(programPath(QLatin1String(rendererscript::kitClassFile)),
                                             rendererscript::kitClassOffsets);
    if (!failed.isEmpty()) {
        dialogs().MsgBox(this, failed, MsgButtons::Ok, MsgIcon::Exclamation);
        return;
    }
    PreviewKit(view);
}

void Form5::PreviewKit(int view) {
    const KitChoice choice = kitChoice();
    const QString folder = programFolder();
    const auto reportUnreadable = [this](const ExtractResult& extracted) {
        if (extracted.unreadable)
            dialogs().MsgBox(this, extracted.error + QLatin1Char('.'), MsgButtons::Ok, MsgIcon::Exclamation);
        return extracted.unreadable;
    };
    // Asked only for team 30: the extraction itself tells whether the archive holds the kit.
    std::optional<ExtractResult> damaged;
    const auto holds = [&](const QString& bigFile, const QString& textureFile) {
        const ExtractResult found = extractFromArchive(folder, bigFile, textureFile, textureFile);
        if (found.unreadable && !damaged) damaged = found;
        return found.present;
    };
    const KitTargetResult target = kitTarget(KitCaller::Preview, holds);
    if (damaged && reportUnreadable(*damaged)) return;
    if (!target.target) {
        dialogs().MsgBox(this, target.refusal, MsgButtons::Ok, MsgIcon::Information);
        return;
    }
    BigFile = target.target->bigFile;
    TextureFile = target.target->textureFile;

    // A copy left in the program folder by an earlier preview, export or MAKE A KIT serves as it is.
    if (!QFileInfo::exists(programPath(TextureFile))) {
        CmdLine = QStringLiteral("nardex1 /e %1 %2 %2").arg(BigFile, TextureFile);
        const ExtractResult extracted = extractFromArchive(folder, BigFile, TextureFile, TextureFile);
        if (extracted.run.quitting || reportUnreadable(extracted)) return;
    }
    if (const QString failed = rendererscript::writeScriptBytes(programPath(QLatin1String(rendererscript::viewFile)),
                                                                rendererscript::viewOffsets, static_cast<quint8>(view));
        !failed.isEmpty()) {
        dialogs().MsgBox(this, failed, MsgButtons::Ok, MsgIcon::Exclamation);
        return;
    }
    if (!QFileInfo::exists(programPath(TextureFile)) && !QFileInfo::exists(gamePath(TextureFile))) {
        dialogs().MsgBox(this, QStringLiteral("This Kit does not exist in FIFA 2004"), MsgButtons::Ok,
                         MsgIcon::Information);
        return;
    }

    DrcChoice drc;
    drc.resolution = Combo1->currentText();
    drc.windowed = Check1->isChecked();
    drc.teamId = choice.teamId.value_or(0);
    drc.kitType = choice.kitType;
    drc.referee = choice.referee;
    drc.refereeKitId = choice.refereeKitId.value_or(0);
    const QString failed =
        rendererscript::writeScriptBytes(programPath(QLatin1String(rendererscript::kitClassFile)),
                                         rendererscript::kitClassOffsets, static_cast<quint8>(KitClassValue(drc)));
    if (!failed.isEmpty()) {
        dialogs().MsgBox(this, failed, MsgButtons::Ok, MsgIcon::Exclamation);
        return;
    }

    Timer1->start();
    const QString game = gameFolder();
    CmdLine = DrcCommandLine(game + QLatin1Char('/'), drc);
    // The renderer shows this choice until it ends; no other job starts meanwhile.
    const DisabledControls disabled(jobControls());
    const RunResult run = lanzar(resolvePath(game, QStringLiteral("drc.exe")), DrcArguments(drc), game);
    if (!run.started() && !run.quitting)
        dialogs().MsgBox(this, QStringLiteral("The renderer could not be started: %1").arg(run.error), MsgButtons::Ok,
                         MsgIcon::Exclamation);
}

} // namespace lw
