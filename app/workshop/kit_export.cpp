// The kit export: the texture of the current choice taken out of the game (from its archive, or
// the loose copy in the game folder), its DXT1 pixels grafted behind a DDS template's header,
// converted by patcher2 to "test.tga" and shown in the kit exporter window. Each step that fails
// is named; stale products are deleted before their producers run, so no old picture shows.
#include "workshop/main_window.h"

#include "core/folders.h"
#include "core/kitexport.h"
#include "core/wholefile.h"
#include "frame/archiveruns.h"
#include "frame/dialogs.h"
#include "frame/jobcontrols.h"
#include "frame/joblock.h"
#include "frame/launcher.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QScopeGuard>

namespace lw {

namespace {

const QString exportJob = QStringLiteral("The kit export");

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

void Form5::Command31_Click() {
    ProcedureGuard guard(this);
    JobLock lock(exportJob);
    if (refuseJob(lock, this)) return;
    const auto fail = [this](const QString& text) {
        dialogs().MsgBox(this, text, MsgButtons::Ok, MsgIcon::Exclamation);
    };

    const QString folder = programFolder();
    // Asked only for team 30: the extraction itself tells whether the archive holds the kit.
    QString damaged;
    const auto holds = [&](const QString& bigFile, const QString& textureFile) {
        const ExtractResult found = extractFromArchive(folder, bigFile, textureFile, textureFile);
        if (found.unreadable && damaged.isEmpty()) damaged = found.error;
        return found.present;
    };
    const KitTargetResult target = kitTarget(KitCaller::Export, holds);
    if (!damaged.isEmpty()) return fail(damaged + QLatin1Char('.'));
    if (!target.target) {
        dialogs().MsgBox(this, target.refusal, MsgButtons::Ok, MsgIcon::Information);
        return;
    }
    BigFile = target.target->bigFile;
    TextureFile = target.target->textureFile;
    const DisabledControls disabled(jobControls());

    // The archive's copy wins over a loose one; the extraction deletes an older copy first.
    CmdLine = QStringLiteral("nardex1 /e %1 %2 %2").arg(BigFile, TextureFile);
    const ExtractResult extracted = extractFromArchive(folder, BigFile, TextureFile, TextureFile);
    if (extracted.run.quitting) return;
    if (extracted.unreadable) return fail(extracted.error + QLatin1Char('.'));
    if (!extracted.error.isEmpty() && QFileInfo::exists(resolvePath(folder, BigFile))) {
        fail(QStringLiteral("The kit could not be taken out of %1: %2").arg(BigFile, extracted.error));
        return;
    }
    QString source;
    if (extracted.present) {
        source = extracted.file;
    } else if (QFileInfo::exists(gamePath(TextureFile))) {
        source = gamePath(TextureFile);
    } else {
        dialogs().MsgBox(this, QStringLiteral("This Kit does not exist in FIFA 2004"), MsgButtons::Ok,
                         MsgIcon::Information);
        return;
    }

    const std::optional<QByteArray> fsh = readWhole(source);
    if (!fsh) return fail(QStringLiteral("%1 cannot be read.").arg(QDir::toNativeSeparators(source)));
    const QString fshCopy = programPath(QLatin1String(kitexport::fshCopy));
    if (QString failed = saveWhole(fshCopy, *fsh); !failed.isEmpty())
        return fail(QStringLiteral("The kit could not be copied: %1").arg(failed));

    const std::optional<kitexport::SizeClass> sizeClass = kitexport::sizeClassOf(fsh->size());
    if (!sizeClass)
        return fail(
            QStringLiteral("The kit texture is %1 bytes long, a size that cannot be converted.").arg(fsh->size()));
    const QString templatePath = programPath(QLatin1String(sizeClass->ddsTemplate));
    if (!QFileInfo::exists(templatePath))
        return fail(QStringLiteral("The DDS template %1 is missing.").arg(QDir::toNativeSeparators(templatePath)));
    const std::optional<QByteArray> ddsTemplate = readWhole(templatePath);
    if (!ddsTemplate) return fail(QStringLiteral("%1 cannot be read.").arg(QDir::toNativeSeparators(templatePath)));
    const kitexport::Graft graft = kitexport::graftDds(*fsh, *ddsTemplate, *sizeClass);
    if (!graft.error.isEmpty()) return fail(graft.error);

    const QString dds = programPath(QLatin1String(kitexport::ddsBuilt));
    const QString picture = programPath(QLatin1String(kitexport::pictureFile));
    const auto removeDds = qScopeGuard([&dds] { QFile::remove(dds); });
    if (QString failed = saveWhole(dds, graft.dds); !failed.isEmpty())
        return fail(QStringLiteral("The DDS file could not be written: %1").arg(failed));
    if (QString failed = removeStale(picture); !failed.isEmpty()) return fail(failed);
    CmdLine = programFile(QStringLiteral("patcher2")) + QStringLiteral(" ") + QLatin1String(kitexport::ddsBuilt);
    const RunResult run = ejecutar(QStringLiteral("patcher2"), {QLatin1String(kitexport::ddsBuilt)}, folder);
    if (run.quitting) return;
    if (!run.succeeded() || !QFileInfo::exists(picture))
        return fail(QStringLiteral("patcher2 did not convert the kit to %1: %2")
                        .arg(QLatin1String(kitexport::pictureFile), describe(run)));

    if (form2_) form2_->close();
    form2_ = new Form2(this);
    QString why;
    if (!form2_->Form_Load(&why)) {
        delete form2_;
        return fail(QStringLiteral("The exported picture cannot be shown: %1").arg(why));
    }
    form2_->show();
}

} // namespace lw
