/*
 * Settles which archive and texture a kit job works on, then takes that texture out through the
 * job's tool runner. Choosing the target may itself run extractions, whose errors are gathered
 * beside the result instead of ending the choice. The caller copies the chosen names into its
 * outcome before asking for the texture.
 */
#include "jobs/kitjobs.h"

#include "core/folders.h"
#include "core/teamlist.h"

#include <QDir>
#include <QFileInfo>

namespace lw {

KitJobTarget kitJobTarget(const KitChoice& choice, bool teamListEmpty, KitCaller caller, const QString& folder,
                          const ToolRunner& run) {
    std::vector<ExtractResult> failedLookups;
    const auto holds = [&](const QString& bigFile, const QString& textureFile) {
        ExtractResult found = extractFromArchive(folder, bigFile, textureFile, textureFile, run);
        const bool present = found.present;
        // An error does not stop the selection; `present` is read first because the move gives
        // `found` away.
        if (!found.error.isEmpty()) failedLookups.push_back(std::move(found));
        return present;
    };
    Result<KitTarget, KitTargetRefusal> selected = SelectKitTarget(choice, caller, holds);
    if (selected) return {*selected, std::move(failedLookups)};
    QString refusal = selected.error().message;
    if (selected.error().lacks == KitChoiceLacks::Team && teamListEmpty && !QFileInfo::exists(teamsPath()))
        refusal += QStringLiteral("\n\nNo teams.ini was found in %1, the folder the program was started on.")
                       .arg(QDir::toNativeSeparators(programFolder()));
    return {fail(refusal), std::move(failedLookups)};
}

// The pointer leads into `chosen.failedLookups`, so it must not outlive `chosen`.
const ExtractResult* firstUnreadable(const KitJobTarget& chosen) {
    for (const ExtractResult& lookup : chosen.failedLookups)
        if (lookup.unreadable) return &lookup;
    return nullptr;
}

std::optional<ExtractResult> extractKitTexture(KitJobOutcome& outcome, const QString& folder, const ToolRunner& run) {
    // %2 stands twice because the member is extracted under its own name.
    outcome.commandLine = QStringLiteral("nardex1 /e %1 %2 %2").arg(outcome.bigFile, outcome.textureFile);
    ExtractResult extracted =
        extractFromArchive(folder, outcome.bigFile, outcome.textureFile, outcome.textureFile, run);
    if (extracted.run.quitting) {
        outcome.quitting = true;
        return std::nullopt;
    }
    // Other failures, such as a missing member, go back to the caller in the result, with no
    // message set here.
    if (extracted.unreadable) {
        outcome.message = extracted.error + QLatin1Char('.');
        outcome.icon = MsgIcon::Exclamation;
        return std::nullopt;
    }
    return extracted;
}

} // namespace lw
