// The kit preview's steps. A copy of the texture left in the program folder by an earlier
// preview, export or MAKE A KIT serves as it is; the renderer shows this choice until it ends.
#include "jobs/previewkit.h"

#include "core/drccommandline.h"
#include "core/folders.h"
#include "core/rendererscripts.h"

#include <QFileInfo>

#include <optional>

namespace lw {

// Checks come first and writes later: the resolution, both renderer scripts and the archive are
// judged before the view byte is patched into one script and the kit class byte into the other. A
// texture is extracted only when the program folder has no copy. The renderer is then run, and the
// call returns its result once it has ended. Each early return hands back the same outcome, with
// whatever fields were filled by then.
PreviewKitOutcome previewKit(const PreviewKitRequest& request, const ToolRunner& run, const JobProgress& progress) {
    PreviewKitOutcome outcome;
    // Returns a copy of the outcome as filled so far, so a refusal after the target is known still
    // carries the archive and texture names.
    const auto say = [&outcome](const QString& text, MsgIcon icon) {
        outcome.message = text;
        outcome.icon = icon;
        return outcome;
    };
    const auto fail = [&say](const QString& text) { return say(text, MsgIcon::Exclamation); };

    if (!validResolution(request.resolution))
        return fail(QStringLiteral("\"%1\" is not a screen resolution. Give it as width x height in pixels, "
                                   "for example 800x600.")
                        .arg(request.resolution));
    // Both scripts are checked before either is patched: a bad second script found later would
    // leave the first already changed.
    if (const auto checked = rendererscript::checkScriptFile(programPath(QLatin1String(rendererscript::viewFile)),
                                                             rendererscript::viewOffsets);
        !checked)
        return fail(checked.error());
    if (const auto checked = rendererscript::checkScriptFile(programPath(QLatin1String(rendererscript::kitClassFile)),
                                                             rendererscript::kitClassOffsets);
        !checked)
        return fail(checked.error());

    const KitChoice& choice = request.choice;
    const QString folder = programFolder();
    const KitJobTarget chosen = kitJobTarget(choice, request.teamListEmpty, KitCaller::Preview, folder, run);
    // Must come before the target's own error, so that an unreadable archive is reported as a
    // failure and not as an information message.
    if (const ExtractResult* damaged = firstUnreadable(chosen)) return fail(damaged->error + QLatin1Char('.'));
    const Result<KitTarget, QString>& target = chosen.target;
    if (!target) return say(target.error(), MsgIcon::Information);
    const QString bigFile = outcome.bigFile = target->bigFile;
    const QString textureFile = outcome.textureFile = target->textureFile;

    if (!QFileInfo::exists(programPath(textureFile)) && !extractKitTexture(outcome, folder, run)) return outcome;
    // The view is cut to one byte: 0 to 255 arrive unchanged, while 256 would be written as 0.
    if (const auto patched =
            rendererscript::patchScriptFile(programPath(QLatin1String(rendererscript::viewFile)),
                                            rendererscript::viewOffsets, static_cast<quint8>(request.view));
        !patched)
        return fail(patched.error());
    // A copy in either folder is enough, so a loose texture in the game folder lets the preview go
    // on without one in the program folder.
    if (!QFileInfo::exists(programPath(textureFile)) && !QFileInfo::exists(gamePath(textureFile)))
        return say(QStringLiteral("This Kit does not exist in FIFA 2004"), MsgIcon::Information);

    DrcChoice drc;
    drc.resolution = request.resolution;
    drc.windowed = request.windowed;
    // With no team chosen the id goes on as 0; the referee's kit id below is treated the same way.
    drc.teamId = choice.teamId.value_or(0);
    drc.kitType = choice.kitType;
    drc.referee = choice.referee;
    drc.refereeKitId = choice.refereeKitId.value_or(0);
    if (const auto patched =
            rendererscript::patchScriptFile(programPath(QLatin1String(rendererscript::kitClassFile)),
                                            rendererscript::kitClassOffsets, static_cast<quint8>(kitClassValue(drc)));
        !patched)
        return fail(patched.error());

    progress(QString());
    const QString game = gameFolder();
    // Stored before the start, so the outcome holds the command line even when the renderer fails
    // to start.
    outcome.commandLine = DrcCommandLine(game + QLatin1Char('/'), drc);
    const RunResult shown =
        request.startRenderer({resolvePath(game, QStringLiteral("drc.exe")), drcArguments(drc), game});
    outcome.quitting = shown.quitting;
    outcome.shown = shown.started();
    // A start given up because the program is quitting gets no message.
    if (!shown.started() && !shown.quitting)
        return fail(QStringLiteral("The renderer could not be started: %1").arg(shown.error));
    return outcome;
}

} // namespace lw
