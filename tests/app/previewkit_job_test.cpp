// The kit preview without a window, on a generated demo game with the real nardex1 behind a
// recording runner and the renderer's start recorded: what it starts, what it writes into the
// renderer's two scripts, and how every refusal or failure leaves them.
#include "jobtesthelpers.h"

#include "core/drccommandline.h"
#include "core/rendererscripts.h"
#include "jobs/previewkit.h"

#include <gtest/gtest.h>

#include <optional>

using namespace lw;

namespace {

// Runs previewKit on a demo game once per table row and compares everything it leaves behind with
// what the row predicts. A row sets up the kit, the archive, the resolution and the disk faults;
// the test then snapshots both scripts, runs the job with a callback that records renderer starts,
// and checks the message, the steps, the command and the script bytes. Rows share one game folder,
// so each must put back the kit files and the archive before it starts.
class PreviewKitJob : public lwtest::DemoGameJobTest {
protected:
    QString viewScript() const { return file(QStringLiteral("cmn/be/drcscr.bin")); }
    QString classScript() const { return file(QStringLiteral("cmn/be/drcscr.big")); }
};

TEST_F(PreviewKitJob, WritesTheScriptsBeforeTheRendererOrNothing) {
    struct Case {
        const char* what;
        int kitType; // of team 7, whose kits lie in no archive
        bool loose;  // the kit lies loose in the game folder
        QString resolution;
        std::optional<RunResult> renderer; // none: no renderer is started
        bool cutArchive;                   // zdata_04.big cut short
        bool diskFull;                     // no write in cmn\be takes
        // How the outcome's message must begin, with VIEW replaced by the view script's path; an
        // empty text means no message at all.
        QString message;
        MsgIcon icon;
        bool viewWritten;
        bool classWritten;
    };
    RunResult notStarted;
    notStarted.error = QStringLiteral("no such program");
    // The two written flags pin the order of the job. A bad resolution or an unreadable archive
    // stops it before either script changes, whereas a kit that is simply absent is reported after
    // the view script has been patched and before the class script is. A renderer that fails to
    // start leaves both patches in place.
    const std::vector<Case> cases = {
        {"a loose goalkeeper kit", 4, true, "800x600", exited(0), false, false, "", MsgIcon::None, true, true},
        {"the renderer cannot start", 4, true, "800x600", notStarted, false, false,
         "The renderer could not be started: no such program", MsgIcon::Exclamation, true, true},
        {"a kit in neither place", 0, false, "800x600", std::nullopt, false, false,
         "This Kit does not exist in FIFA 2004", MsgIcon::Information, true, false},
        {"no resolution", 4, true, "800 by 600", std::nullopt, false, false,
         "\"800 by 600\" is not a screen resolution. Give it as width x height in pixels, for example 800x600.",
         MsgIcon::Exclamation, false, false},
        {"an archive cut short", 4, true, "800x600", std::nullopt, true, false,
         "zdata_04.big cannot be read: ", MsgIcon::Exclamation, false, false},
        {"the view script's write: disk full", 4, true, "800x600", std::nullopt, false, true,
         "The renderer's file VIEW could not be written: couldn't write", MsgIcon::Exclamation, false, false},
    };
    // Kept whole in memory so that rows after the one that cuts the archive can restore it.
    const QByteArray archive = readAll(file(QStringLiteral("zdata_04.big")));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString texture = kitPrefix + QStringLiteral("%1_0_7.fsh").arg(KitCode(KitType(c.kitType)));
        const QString loose = game() + QLatin1Char('/') + texture;
        // A kit left loose by an earlier row would be found again, so both possible places are
        // emptied first.
        QFile::remove(loose);
        QFile::remove(file(texture));
        if (c.loose) {
            ASSERT_TRUE(lwtest::writeAll(loose, readAll(file(QStringLiteral("template0.fsh")))));
        }
        ASSERT_TRUE(
            lwtest::writeAll(file(QStringLiteral("zdata_04.big")), c.cutArchive ? archive.left(500000) : archive));
        // Earlier rows may have patched the scripts, so the starting bytes are taken afresh for
        // each row.
        const QByteArray view = readAll(viewScript());
        const QByteArray kitClass = readAll(classScript());

        Recorder recorder;
        QList<ToolRun> renderers;
        QStringList steps;
        PreviewKitRequest request;
        request.choice.teamId = 7;
        request.choice.kitType = KitType(c.kitType);
        request.view = rendererscript::view159;
        request.resolution = c.resolution;
        request.windowed = true;
        request.startRenderer = [&](const ToolCommand& command) {
            renderers.append({command.program, command.arguments, command.workingFolder});
            // Rows without a renderer result would get a default one here, but the check on the
            // renderers list fails if this is reached.
            return c.renderer.value_or(RunResult());
        };
        lwtest::SaveFaults faults;
        // SaveFaults compares this with the folder of the temporary file, so the save fails while
        // writing, before any rename onto the script.
        if (c.diskFull) faults.writeFolder = file(QStringLiteral("cmn/be")).toStdString();
        PreviewKitOutcome outcome;
        {
            // The faulty layer is in force just for the job; the inner scope ends it before the
            // results are checked.
            const durable::ScopedFileLayer layer(faults);
            outcome = previewKit(request, recorder.runner(), [&](const QString& step) { steps.append(step); });
        }

        const QString message = QString(c.message).replace(QStringLiteral("VIEW"), viewScript());
        if (c.message.isEmpty()) {
            EXPECT_TRUE(outcome.message.isEmpty()) << outcome.message.toStdString();
        } else {
            EXPECT_TRUE(outcome.message.startsWith(message)) << outcome.message.toStdString();
        }
        EXPECT_EQ(outcome.icon, c.icon);
        // Repeats the request's choices so that the expected arguments, command line and class
        // value can be derived from them.
        DrcChoice drc{c.resolution, true, 7, KitType(c.kitType), false, 0};
        if (c.renderer) {
            // A successful path reports exactly one step, and its text is empty.
            EXPECT_EQ(steps, QStringList({QString()}));
            EXPECT_EQ(renderers, QList<ToolRun>({{game() + QStringLiteral("/drc.exe"), drcArguments(drc), game()}}));
            EXPECT_EQ(outcome.commandLine, DrcCommandLine(game() + QLatin1Char('/'), drc));
        } else {
            EXPECT_TRUE(steps.isEmpty());
            EXPECT_TRUE(renderers.isEmpty());
        }
        EXPECT_EQ(outcome.shown, c.renderer && c.renderer->started());
        // The expected file is the snapshot with the target bytes patched, so comparing whole
        // files also catches a change anywhere else.
        QByteArray viewed = view;
        if (c.viewWritten) {
            ASSERT_TRUE(
                rendererscript::patchBytes(viewed, rendererscript::viewOffsets, quint8(rendererscript::view159)));
        }
        EXPECT_TRUE(readAll(viewScript()) == viewed);
        QByteArray classed = kitClass;
        if (c.classWritten) {
            ASSERT_TRUE(
                rendererscript::patchBytes(classed, rendererscript::kitClassOffsets, quint8(kitClassValue(drc))));
        }
        EXPECT_TRUE(readAll(classScript()) == classed);
        // Holds for the failed write too: the temporary file must be gone.
        EXPECT_EQ(leftTemporaries(), QStringList());
    }
}

} // namespace
