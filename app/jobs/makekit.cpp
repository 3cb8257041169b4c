// MAKE A KIT's steps. Old outputs are removed before their producers run, so whatever is found
// afterwards is this run's; the loose road works out the kit record before anything of the game's
// is written, and the archive road keeps the archive under a second name while a rebuild follows.
#include "jobs/makekit.h"

#include "core/folders.h"
#include "core/keptversion.h"
#include "core/kitbitmap.h"
#include "core/kitfsh.h"
#include "core/kitrecordfiles.h"
#include "core/wholefile.h"
#include "frame/launcher.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <optional>

namespace lw {

namespace {

const QString workingDds = QStringLiteral("camiseta.dds");
const QString newTexture = QStringLiteral("template.fsh.nuevo");
const QString kitReady = QStringLiteral("Kit Ready! Enjoy!");
const QString untouched = QStringLiteral(" The game's files were left as they were.");

// Removes a file of the program folder (found without regard to case); empty or the reason.
QString removeIfThere(const QString& name) {
    if (removeIfPresent(programPath(name))) return QString();
    return QStringLiteral("%1 could not be deleted").arg(name);
}

MakeKitOutcome failed(const QString& text) {
    return {false, false, text, MsgIcon::Critical};
}

MakeKitOutcome quitting() {
    return {false, true, QString(), MsgIcon::None};
}

// An archive that cannot be read is named as such; it does not count as lacking the kit.
MakeKitOutcome lookupFailed(const ExtractResult& found, const QString& where) {
    return failed((found.unreadable ? found.error + QLatin1Char('.')
                                    : QStringLiteral("Looking for the kit in %1 failed: %2.").arg(where, found.error)) +
                  untouched);
}

// Back to the loose kit there was before, or none.
Result<void, QString> restoreLooseKit(const QString& loosePath, const std::optional<QByteArray>& earlierLooseKit) {
    if (earlierLooseKit) return replaceWhole(loosePath, *earlierLooseKit);
    if (!QFile::remove(loosePath)) return fail(QStringLiteral("not removed"));
    return {};
}

// The loose road: the texture into the game folder and, but for a referee kit, its record into
// fifa.db; a record that cannot be written takes the loose kit back to what it was.
MakeKitOutcome placeLooseKit(const KitChoice& choice, const QString& texture, const QByteArray& fsh,
                             const QString& texturePath) {
    PreparedKitRecord record;
    if (!choice.referee) {
        record = prepareKitRecord(*choice.teamId, *choice.kitType);
        if (record.change.outcome == KitRecordChange::Outcome::Refused)
            return failed(QStringLiteral("Adding the kit record to cmn\\fifa.db failed: %1.").arg(record.change.error) +
                          untouched);
    }
    const QString loosePath = gamePath(texture);
    const std::optional<QByteArray> earlierLooseKit = readWhole(loosePath);
    if (const auto saved = replaceWhole(loosePath, fsh); !saved) {
        record.releaseDatabase(); // no record follows: the message may stay up for long
        return failed(QStringLiteral("Copying the kit into the game folder failed: %1.").arg(saved.error()) +
                      untouched);
    }
    if (const auto recorded = saveKitRecord(std::move(record)); !recorded) {
        const Result<void, QString> restored = restoreLooseKit(loosePath, earlierLooseKit);
        return failed(QStringLiteral("Adding the kit record to cmn\\fifa.db failed: %1.").arg(recorded.error()) +
                      (restored
                           ? untouched
                           : QStringLiteral(" The new kit is still in the game folder: %1.").arg(restored.error())));
    }
    QFile::remove(texturePath);
    return {true, false, kitReady, MsgIcon::None};
}

// The archive road. When a rebuild follows the upload, the archive as it stands is kept under a
// second name, so that a failed rebuild can put it back (where the file system has no hard links,
// it then stays as the upload wrote it).
MakeKitOutcome uploadKit(const QString& folder, const QString& bigFile, const QString& texture, bool rebuild,
                         const ToolRunner& run, const JobProgress& progress) {
    const QString archive = archiveInFolder(folder, bigFile);
    const QString archivePath = QDir(folder).filePath(archive);
    std::optional<KeptVersion> before;
    if (rebuild) before.emplace(archivePath);
    progress(QStringLiteral("Uploading kit to big file"));
    const RunResult inserted = run(archiveInsertCommand(folder, archive, texture, texture));
    if (inserted.quitting) return quitting();
    if (const QString error = toolFailure(inserted); !error.isEmpty())
        return failed(
            withToolReason(QStringLiteral("Uploading the kit to %1 failed: %2").arg(archive, error), inserted) +
            QLatin1Char('.') + untouched);
    // The archive as the upload wrote it: only that version is undone after a failed rebuild.
    const std::optional<FileVersion> uploaded = rebuild ? fileVersion(archivePath) : std::nullopt;
    progress(QStringLiteral("Processing big file - Wait"));
    if (rebuild) {
        const RunResult rebuilt = run(archiveRebuildCommand(folder, archive));
        if (rebuilt.quitting) return quitting();
        if (const QString error = toolFailure(rebuilt); !error.isEmpty()) {
            const QString failedStep =
                withToolReason(QStringLiteral("Rebuilding %1 failed: %2").arg(archive, error), rebuilt) +
                QLatin1Char('.');
            const QString asUploaded =
                QStringLiteral(" The new kit is in the archive, which was left as the upload wrote it.");
            if (!before->kept()) return failed(failedStep + asUploaded);
            if (const auto restored = before->restoreOver(uploaded); !restored) {
                if (restored.error().changedSince)
                    return failed(failedStep +
                                  QStringLiteral(" Another program changed %1 after the upload, so it was left as it "
                                                 "is; the earlier archive was not put back.")
                                      .arg(archive));
                return failed(
                    failedStep + asUploaded +
                    QStringLiteral(" Putting the earlier archive back failed: %1.").arg(restored.error().reason));
            }
            return failed(failedStep + untouched);
        }
    }
    return {true, false, kitReady, MsgIcon::Information};
}

} // namespace

MakeKitOutcome makeKit(const MakeKitRequest& request, const ToolRunner& run, const JobProgress& progress) {
    const QString folder = programFolder();
    const KitChoice& choice = request.choice;

    // The target, once. Team 30 takes the archive whose extraction finds its kit.
    const KitJobTarget chosen = kitJobTarget(choice, request.teamListEmpty, KitCaller::MakeKit, folder, run);
    const Result<KitTarget, QString>& selected = chosen.target;
    if (!selected) return {false, false, selected.error(), MsgIcon::Exclamation};
    if (quitPending()) return quitting();
    if (!chosen.failedLookups.empty()) return lookupFailed(chosen.failedLookups.back(), QStringLiteral("the archives"));
    const QString bigFile = selected->bigFile;
    const QString texture = selected->textureFile;

    // Is the kit inside the archive? The extraction's status answers, and leaves the old texture here.
    const ExtractResult extracted = extractFromArchive(folder, bigFile, texture, texture, run);
    if (extracted.run.quitting) return quitting();
    if (!extracted.error.isEmpty()) return lookupFailed(extracted, bigFile);
    const bool inArchive = extracted.present;
    const qint64 originalKitSize = inArchive ? QFileInfo(extracted.file).size() : -1;

    // The bitmap: the one picked last, else the working copy already here. A picked one is
    // copied over the working copy below, so a copy that failed at the pick is tried again there.
    const QString& bitmapPath = request.bitmapPath;
    if (!QFileInfo(bitmapPath).isFile()) return failed(QStringLiteral("First load a kit bitmap"));
    const bool picked = bitmapPath != kitBitmapFile();
    // Read as patcher will read it, so a bitmap it would refuse is turned away before the question.
    const Result<QSize, QString> bitmapSize = readKitBitmapSize(bitmapPath);
    if (!bitmapSize)
        return failed(QStringLiteral("The kit bitmap cannot be read as a picture:\n%1\n%2")
                          .arg(QDir::toNativeSeparators(bitmapPath), bitmapSize.error()));
    const std::optional<KitClass> kitClass = kitClassOfBitmap(*bitmapSize);
    if (!kitClass)
        return failed(QStringLiteral("A kit bitmap must be 512x256 or 1024x512 pixels; %1 is %2x%3.")
                          .arg(QFileInfo(bitmapPath).fileName())
                          .arg(bitmapSize->width())
                          .arg(bitmapSize->height()));
    if (!request.confirm(QStringLiteral("Are you sure you want to make this kit?"))) return {};
    progress(QString());

    if (picked) {
        if (const auto copied = replaceKitBitmap(bitmapPath); !copied)
            return failed(QStringLiteral("Copying the kit bitmap to camiseta.bmp failed: %1.").arg(copied.error()) +
                          untouched);
    }
    if (request.bitmapTaken) request.bitmapTaken(bitmapPath);

    // The DXT1 texture. Old outputs go first, so whatever is found afterwards is this run's. In
    // referee mode the team's own texture of the chosen kit type is cleared from here as well.
    QStringList staleFiles = {texture, workingDds, newTexture};
    if (choice.referee && choice.kitType && choice.teamId)
        staleFiles.append(KitTextureName(KitCode(*choice.kitType), *choice.teamId));
    for (const QString& stale : staleFiles) {
        if (const QString error = removeIfThere(stale); !error.isEmpty())
            return failed(QStringLiteral("Making the kit failed: %1.").arg(error) + untouched);
    }
    progress(QStringLiteral("Making DXT1 Texture"));
    // patcher is given the working copy's name as it is spelled here, and names its DDS after it.
    const QString bitmapName = QFileInfo(kitBitmapFile()).fileName();
    const QString ddsName = QFileInfo(bitmapName).completeBaseName() + QStringLiteral(".dds");
    if (const QString error = removeIfThere(ddsName); !error.isEmpty())
        return failed(QStringLiteral("Making the kit failed: %1.").arg(error) + untouched);
    const RunResult patched =
        run({QStringLiteral("patcher"), {QStringLiteral("-file"), bitmapName, QStringLiteral("-dxt1")}, folder});
    if (patched.quitting) return quitting();
    const auto ddsFailed = [](const QString& why) {
        return failed(QStringLiteral("Making the DXT1 texture failed: %1.").arg(why) + untouched);
    };
    if (const QString error = toolFailure(patched); !error.isEmpty()) return ddsFailed(withToolReason(error, patched));
    const std::optional<QByteArray> dds = readWhole(QDir(folder).filePath(ddsName));
    if (!dds) return ddsFailed(QStringLiteral("it wrote no %1").arg(ddsName));
    if (const auto checked = checkKitDds(*dds, *kitClass); !checked) return ddsFailed(checked.error());

    // The FSH texture under the kit's name.
    progress(QStringLiteral("Making fsh file"));
    const KitClassLayout& layout = kitClassLayout(*kitClass);
    const QString templateName = QLatin1String(layout.templateName);
    const auto fshFailed = [](const QString& why) {
        return failed(QStringLiteral("Making the fsh file failed: %1.").arg(why) + untouched);
    };
    const std::optional<QByteArray> templateBytes = readWhole(programPath(templateName));
    if (!templateBytes) return fshFailed(QStringLiteral("%1 is missing").arg(templateName));
    const Result<QByteArray, QString> fsh =
        BuildKitFsh(*kitClass, *dds, *templateBytes, [] { return QRandomGenerator::global()->generateDouble(); });
    if (!fsh) return fshFailed(fsh.error());
    if (const auto written = replaceWhole(programPath(newTexture), *fsh); !written) return fshFailed(written.error());
    const QString texturePath = QDir(folder).filePath(texture);
    if (const auto moved = replaceByRename(programPath(newTexture), texturePath); !moved)
        return fshFailed(moved.error());

    if (!inArchive) return placeLooseKit(choice, texture, *fsh, texturePath);
    return uploadKit(folder, bigFile, texture, archiveNeedsRebuild(originalKitSize, *kitClass, request.forceRebuild),
                     run, progress);
}

} // namespace lw
