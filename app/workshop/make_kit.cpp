// MAKE A KIT (Command30): the kit bitmap becomes the game's kit texture. The kit target is taken
// once at the start; the exit status of the archive tool's extraction tells whether the archive
// holds the kit or cannot be read. The bitmap goes through `patcher` to a DXT1 DDS, the DDS into
// the FSH template, and the texture either into the archive (rebuilt when its size class changes
// or "Force rebuild" is ticked) or loose into the game folder with a kit record in `cmn\fifa.db`.
// Every step is judged; a failed one is named and the job ends with the game's files as they were.
#include "workshop/main_window.h"

#include "core/archivetool.h"
#include "core/folders.h"
#include "core/keptversion.h"
#include "core/kitbitmap.h"
#include "core/kitfsh.h"
#include "core/kitrecordfiles.h"
#include "core/kittarget.h"
#include "core/teamlist.h"
#include "core/wholefile.h"
#include "frame/archiveruns.h"
#include "frame/dialogs.h"
#include "frame/jobcontrols.h"
#include "frame/joblock.h"
#include "frame/launcher.h"
#include "workshop/busy_notice.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QRandomGenerator>

#include <memory>
#include <optional>

namespace lw {

namespace {

const QString jobName = QStringLiteral("MAKE A KIT");
const QString workingBitmap = QStringLiteral("camiseta.bmp");
const QString workingDds = QStringLiteral("camiseta.dds");
const QString newTexture = QStringLiteral("template.fsh.nuevo");
const QString kitReady = QStringLiteral("Kit Ready! Enjoy!");

// Removes a file of the program folder (found without regard to case); empty or the reason.
QString removeIfThere(const QString& name) {
    if (removeIfPresent(programPath(name))) return QString();
    return QStringLiteral("%1 could not be deleted").arg(name);
}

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

KitTargetResult Form5::kitTarget(KitCaller caller, const ArchiveHolds& holds) const {
    KitTargetResult result = SelectKitTarget(kitChoice(), caller, holds);
    if (!result.target && result.refusal == QLatin1String("Select a team first") && Combo2->count() == 0 &&
        !QFileInfo::exists(teamsPath()))
        result.refusal += QStringLiteral("\n\nNo teams.ini was found in %1, the folder the program was started on.")
                              .arg(QDir::toNativeSeparators(programFolder()));
    return result;
}

QList<QWidget*> Form5::jobControls() const {
    return {Combo2,    Combo3,   Check2,   Combo4,   Check3,   Command30, Command31,
            Command32, Command2, Command5, Command6, Command7, Command1,  Command8};
}

void Form5::Command30_Click() {
    JobLock lock(jobName);
    if (refuseJob(lock, this)) return;
    ProcedureGuard guard(this);
    const QString folder = programFolder();
    const auto fail = [this](const QString& text) { dialogs().MsgBox(this, text, MsgButtons::Ok, MsgIcon::Critical); };

    // The target, once. Team 30 takes the archive whose extraction finds its kit.
    const KitChoice choice = kitChoice();
    const bool forceRebuild = Check3->isChecked();
    DisabledControls disabled(jobControls());
    const QString untouched = QStringLiteral(" The game's files were left as they were.");
    // An archive that cannot be read is named as such; it does not count as lacking the kit.
    const auto lookupFailed = [&](const ExtractResult& found, const QString& where) {
        fail((found.unreadable ? found.error + QLatin1Char('.')
                               : QStringLiteral("Looking for the kit in %1 failed: %2.").arg(where, found.error)) +
             untouched);
    };
    std::optional<ExtractResult> holdsFailed;
    const auto holds = [&](const QString& bigFile, const QString& texture) {
        const ExtractResult found = extractFromArchive(folder, bigFile, texture, texture);
        if (!found.error.isEmpty()) holdsFailed = found;
        return found.present;
    };
    const KitTargetResult selected = kitTarget(KitCaller::MakeKit, holds);
    if (!selected.target) {
        dialogs().MsgBox(this, selected.refusal, MsgButtons::Ok, MsgIcon::Exclamation);
        return;
    }
    if (quitPending()) return;
    if (holdsFailed) {
        lookupFailed(*holdsFailed, QStringLiteral("the archives"));
        return;
    }
    const QString bigFile = selected.target->bigFile;
    const QString texture = selected.target->textureFile;

    // Is the kit inside the archive? The extraction's status answers, and leaves the old texture here.
    const ExtractResult extracted = extractFromArchive(folder, bigFile, texture, texture);
    if (extracted.run.quitting) return;
    if (!extracted.error.isEmpty()) {
        lookupFailed(extracted, bigFile);
        return;
    }
    const bool inArchive = extracted.present;
    const qint64 originalKitSize = inArchive ? QFileInfo(extracted.file).size() : -1;

    // The bitmap: the one picked last, else the working copy already here. A picked one is
    // copied over the working copy below, so a copy that failed at the pick is tried again there.
    const QString bitmapPath = kitBitmapInUse(KitBitmapPath);
    if (!QFileInfo(bitmapPath).isFile()) {
        dialogs().MsgBox(this, QStringLiteral("First load a kit bitmap"), MsgButtons::Ok, MsgIcon::Critical);
        return;
    }
    const bool picked = bitmapPath != kitBitmapFile();
    // Read as patcher will read it, so a bitmap it would refuse is turned away before the question.
    const KitBitmapSize bitmap = ReadKitBitmapSize(bitmapPath);
    if (!bitmap.refusal.isEmpty()) {
        fail(QStringLiteral("The kit bitmap cannot be read as a picture:\n%1\n%2")
                 .arg(QDir::toNativeSeparators(bitmapPath), bitmap.refusal));
        return;
    }
    const std::optional<KitClass> kitClass = KitClassOfBitmap(bitmap.size);
    if (!kitClass) {
        fail(QStringLiteral("A kit bitmap must be 512x256 or 1024x512 pixels; %1 is %2x%3.")
                 .arg(QFileInfo(bitmapPath).fileName())
                 .arg(bitmap.size.width())
                 .arg(bitmap.size.height()));
        return;
    }
    if (dialogs().MsgBox(this, QStringLiteral("Are you sure you want to make this kit?"), MsgButtons::YesNo) !=
        MsgAnswer::Yes)
        return;

    const std::unique_ptr<Form7> busy = std::make_unique<Form7>(this);
    busy->placeOver(this);
    busy->show();

    if (picked) {
        if (const QString error = copyKitBitmap(bitmapPath); !error.isEmpty()) {
            fail(QStringLiteral("Copying the kit bitmap to camiseta.bmp failed: %1.").arg(error) + untouched);
            return;
        }
    }
    Image2->setPixmap(QPixmap(bitmapPath));

    // The DXT1 texture. Old outputs go first, so whatever is found afterwards is this run's. In
    // referee mode the team's own texture of the chosen kit type is cleared from here as well.
    QStringList staleFiles = {texture, workingDds, newTexture};
    if (choice.referee && choice.kitType && choice.teamId)
        staleFiles.append(KitTextureName(KitCode(*choice.kitType), *choice.teamId));
    for (const QString& stale : staleFiles) {
        if (const QString error = removeIfThere(stale); !error.isEmpty()) {
            fail(QStringLiteral("Making the kit failed: %1.").arg(error) + untouched);
            return;
        }
    }
    busy->Label1->setText(QStringLiteral("Making DXT1 Texture"));
    const RunResult patched =
        ejecutar(QStringLiteral("patcher"), {QStringLiteral("-file"), workingBitmap, QStringLiteral("-dxt1")}, folder);
    if (patched.quitting) return;
    QString ddsError = toolFailure(patched);
    const std::optional<QByteArray> dds = readWhole(programPath(workingDds));
    if (ddsError.isEmpty()) ddsError = dds ? CheckKitDds(*dds, *kitClass) : QStringLiteral("it wrote no camiseta.dds");
    if (!ddsError.isEmpty()) {
        fail(QStringLiteral("Making the DXT1 texture failed: %1.").arg(ddsError) + untouched);
        return;
    }

    // The FSH texture under the kit's name.
    busy->Label1->setText(QStringLiteral("Making fsh file"));
    const KitClassLayout& layout = kitClassLayout(*kitClass);
    const QString templateName = QLatin1String(layout.templateName);
    const std::optional<QByteArray> templateBytes = readWhole(programPath(templateName));
    KitFsh fsh;
    if (!templateBytes) {
        fsh.error = QStringLiteral("%1 is missing").arg(templateName);
    } else {
        fsh = BuildKitFsh(*kitClass, *dds, *templateBytes, [] { return QRandomGenerator::global()->generateDouble(); });
    }
    if (fsh.error.isEmpty()) fsh.error = saveWhole(programPath(newTexture), fsh.fsh);
    const QString texturePath = QDir(folder).filePath(texture);
    if (fsh.error.isEmpty()) fsh.error = renameOver(programPath(newTexture), texturePath);
    if (!fsh.error.isEmpty()) {
        fail(QStringLiteral("Making the fsh file failed: %1.").arg(fsh.error) + untouched);
        return;
    }

    if (!inArchive) {
        // Loose road: the record is worked out before anything of the game's is written.
        PreparedKitRecord record;
        if (!choice.referee) {
            record = prepareKitRecord(*choice.teamId, *choice.kitType);
            if (record.change.outcome == KitRecordChange::Outcome::Refused) {
                fail(QStringLiteral("Adding the kit record to cmn\\fifa.db failed: %1.").arg(record.change.error) +
                     untouched);
                return;
            }
        }
        const QString loosePath = gamePath(texture);
        const std::optional<QByteArray> earlierLooseKit = readWhole(loosePath);
        if (const QString error = saveWhole(loosePath, fsh.fsh); !error.isEmpty()) {
            record.releaseDatabase(); // no record follows: the message may stay up for long
            fail(QStringLiteral("Copying the kit into the game folder failed: %1.").arg(error) + untouched);
            return;
        }
        if (const QString error = writeKitRecord(std::move(record)); !error.isEmpty()) {
            // Back to the loose kit there was before, or none.
            const QString restored = earlierLooseKit
                                         ? saveWhole(loosePath, *earlierLooseKit)
                                         : (QFile::remove(loosePath) ? QString() : QStringLiteral("not removed"));
            fail(QStringLiteral("Adding the kit record to cmn\\fifa.db failed: %1.").arg(error) +
                 (restored.isEmpty() ? untouched
                                     : QStringLiteral(" The new kit is still in the game folder: %1.").arg(restored)));
            return;
        }
        QFile::remove(texturePath);
        dialogs().MsgBox(this, kitReady, MsgButtons::Ok, MsgIcon::None);
        return;
    }

    // Archive road. When a rebuild follows the upload, the archive as it stands is kept under a
    // second name, so that a failed rebuild can put it back (where the file system has no hard
    // links, it then stays as the upload wrote it).
    const QString archive = archiveInFolder(folder, bigFile);
    const bool rebuild = ArchiveNeedsRebuild(originalKitSize, *kitClass, forceRebuild);
    std::optional<KeptVersion> before;
    if (rebuild) before.emplace(QDir(folder).filePath(archive));
    busy->Label1->setText(QStringLiteral("Uploading kit to big file"));
    const RunResult inserted = runTool(ArchiveInsertCommand(folder, archive, texture, texture));
    if (inserted.quitting) return;
    if (const QString error = toolFailure(inserted); !error.isEmpty()) {
        fail(QStringLiteral("Uploading the kit to %1 failed: %2.").arg(archive, error) + untouched);
        return;
    }
    busy->Label1->setText(QStringLiteral("Processing big file - Wait"));
    if (rebuild) {
        const RunResult rebuilt = runTool(ArchiveRebuildCommand(folder, archive));
        if (rebuilt.quitting) return;
        if (const QString error = toolFailure(rebuilt); !error.isEmpty()) {
            const QString failed = QStringLiteral("Rebuilding %1 failed: %2.").arg(archive, error);
            const QString asUploaded =
                QStringLiteral(" The new kit is in the archive, which was left as the upload wrote it.");
            if (!before->kept()) {
                fail(failed + asUploaded);
            } else if (const QString putBackError = before->putBack(); !putBackError.isEmpty()) {
                fail(failed + asUploaded +
                     QStringLiteral(" Putting the earlier archive back failed: %1.").arg(putBackError));
            } else {
                fail(failed + untouched);
            }
            return;
        }
    }
    dialogs().MsgBox(this, kitReady, MsgButtons::Ok, MsgIcon::Information);
}

} // namespace lw
