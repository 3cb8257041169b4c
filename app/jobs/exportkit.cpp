// The kit export's steps, in the program folder: the archive's copy wins over a loose one, and
// the graft is removed again whatever the converter did.
#include "jobs/exportkit.h"

#include "core/folders.h"
#include "core/kitexportgraft.h"
#include "core/wholefile.h"
#include "frame/launcher.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <optional>

namespace lw {

namespace {

QString removeStale(const QString& path) {
    if (removeIfPresent(path)) return {};
    return QStringLiteral("The old %1 could not be deleted.").arg(QDir::toNativeSeparators(path));
}

QString describe(const RunResult& run) {
    switch (run.status) {
    case RunResult::Status::FailedToStart: return QStringLiteral("it could not be started (%1)").arg(run.error);
    case RunResult::Status::Crashed: return QStringLiteral("it crashed (%1)").arg(run.error);
    case RunResult::Status::Exited: return QStringLiteral("it ended with status %1").arg(run.exitCode);
    }
    return {};
}

} // namespace

ExportKitOutcome exportKit(const ExportKitRequest& request, const ToolRunner& run, const JobProgress& progress) {
    ExportKitOutcome outcome;
    const auto fail = [&outcome](const QString& text) {
        outcome.message = text;
        outcome.icon = MsgIcon::Exclamation;
        return outcome;
    };
    const auto tell = [&outcome](const QString& text) {
        outcome.message = text;
        outcome.icon = MsgIcon::Information;
        return outcome;
    };

    const QString folder = programFolder();
    const KitJobTarget chosen = kitJobTarget(request.choice, request.teamListEmpty, KitCaller::Export, folder, run);
    if (const ExtractResult* damaged = firstUnreadable(chosen)) return fail(damaged->error + QLatin1Char('.'));
    const Result<KitTarget, QString>& target = chosen.target;
    if (!target) return tell(target.error());
    const QString bigFile = outcome.bigFile = target->bigFile;
    const QString textureFile = outcome.textureFile = target->textureFile;
    progress(QString());

    // The archive's copy wins over a loose one; the extraction deletes an older copy first.
    const std::optional<ExtractResult> extracted = extractKitTexture(outcome, folder, run);
    if (!extracted) return outcome;
    if (!extracted->error.isEmpty() && QFileInfo::exists(resolvePath(folder, bigFile)))
        return fail(QStringLiteral("The kit could not be taken out of %1: %2").arg(bigFile, extracted->error));
    QString source;
    if (extracted->present) {
        source = extracted->file;
    } else if (QFileInfo::exists(gamePath(textureFile))) {
        source = gamePath(textureFile);
    } else {
        return tell(QStringLiteral("This Kit does not exist in FIFA 2004"));
    }

    const std::optional<QByteArray> fsh = readWhole(source);
    if (!fsh) return fail(QStringLiteral("%1 cannot be read.").arg(QDir::toNativeSeparators(source)));
    const QString fshCopy = programPath(QLatin1String(kitexport::fshCopy));
    if (const auto saved = replaceWhole(fshCopy, *fsh); !saved)
        return fail(QStringLiteral("The kit could not be copied: %1").arg(saved.error()));

    const std::optional<kitexport::SizeClass> sizeClass = kitexport::sizeClassOf(fsh->size());
    if (!sizeClass)
        return fail(
            QStringLiteral("The kit texture is %1 bytes long, a size that cannot be converted.").arg(fsh->size()));
    const QString templatePath = programPath(QLatin1String(sizeClass->ddsTemplate));
    if (!QFileInfo::exists(templatePath))
        return fail(QStringLiteral("The DDS template %1 is missing.").arg(QDir::toNativeSeparators(templatePath)));
    const std::optional<QByteArray> ddsTemplate = readWhole(templatePath);
    if (!ddsTemplate) return fail(QStringLiteral("%1 cannot be read.").arg(QDir::toNativeSeparators(templatePath)));
    const Result<QByteArray, QString> graft = kitexport::graftDds(*fsh, *ddsTemplate, *sizeClass);
    if (!graft) return fail(graft.error());

    const QString dds = programPath(QLatin1String(kitexport::ddsBuilt));
    const QString picture = programPath(QLatin1String(kitexport::pictureFile));
    const auto removeDds = qScopeGuard([&dds] { QFile::remove(dds); });
    if (const auto saved = replaceWhole(dds, *graft); !saved)
        return fail(QStringLiteral("The DDS file could not be written: %1").arg(saved.error()));
    if (QString failed = removeStale(picture); !failed.isEmpty()) return fail(failed);
    // The converter is given the graft's name as it is spelled here.
    const QString ddsName = QFileInfo(dds).fileName();
    outcome.commandLine = programFile(QStringLiteral("patcher2")) + QStringLiteral(" ") + ddsName;
    const RunResult converted = run({QStringLiteral("patcher2"), {ddsName}, folder});
    if (converted.quitting) {
        outcome.quitting = true;
        return outcome;
    }
    if (!converted.succeeded() || !QFileInfo::exists(programPath(QLatin1String(kitexport::pictureFile))))
        return fail(withToolReason(QStringLiteral("patcher2 did not convert the kit to %1: %2")
                                       .arg(QLatin1String(kitexport::pictureFile), describe(converted)),
                                   converted));
    outcome.exported = true;
    return outcome;
}

} // namespace lw
