// MAKE A KIT without a window, on a generated demo game with the real patcher and nardex1 behind a
// recording runner: the runs and steps of each road, and how every failure, a tool's or a write's,
// leaves the game's files as the job promises.
#include "jobtesthelpers.h"

#include "core/wholefile.h"
#include "jobs/makekit.h"
#include "otherwriter.h"

#include <gtest/gtest.h>

#include <optional>

using namespace lw;

namespace {

// Runs makeKit() for one kit at a time on the demo game and checks its outcome, the tools it ran,
// the steps it named and which files changed. A test takes a snapshot with gameFiles(), lets
// make() or a request of its own start the job, then compares a second snapshot. The Recorder
// passes runs to the real tools unless its `instead` hook answers for them, while SaveFaults
// refuses writes made by the job itself. Cases of one test share one game, so each takes a fresh
// snapshot and removes leftovers that would hide a change.
class MakeKitJob : public lwtest::DemoGameJobTest {
protected:
    // The working copy camiseta.bmp as the bitmap in use, so no copy is made of it.
    QString workingBitmap(int w, int h) const {
        const QString path = file(QStringLiteral("camiseta.bmp"));
        lwtest::kitBitmap(w, h).save(path, "BMP");
        return path;
    }

    // Fills in a request, runs the job to its end and hands back its outcome. The callbacks hold
    // references to the parameters, which is sound because makeKit() returns before they go.
    // `steps` and `questions` may be null when a test does not look at them.
    MakeKitOutcome make(int team, int kitType, QSize size, bool force, Recorder& recorder, QStringList* steps = nullptr,
                        QStringList* questions = nullptr, bool answer = true) {
        MakeKitRequest request;
        request.choice.teamId = team;
        request.choice.kitType = KitType(kitType);
        request.forceRebuild = force;
        // The bitmap is written here, after the caller's snapshot, so the expected lists of
        // changed files rely on gameFiles() leaving camiseta.bmp out.
        request.bitmapPath = workingBitmap(size.width(), size.height());
        request.confirm = [&](const QString& question) {
            if (questions) questions->append(question);
            return answer;
        };
        return makeKit(request, recorder.runner(), [&](const QString& step) {
            if (steps) steps->append(step);
        });
    }
};

// Each case checks one road from start to end: the same size class uploads, Force rebuild adds a
// /r run, and a kit found in no archive stays loose in the game folder.
TEST_F(MakeKitJob, RunsTheToolsOfEachRoadAndNamesItsSteps) {
    struct Case {
        const char* what;
        int team;
        int kitType;
        QSize size;
        bool force;
        QStringList runs; // with TEXTURE for the kit's texture name
        QStringList steps;
        MsgIcon icon;
        QStringList changed;
    };
    // The first step is an empty text, and it counts: a job that left it out would give a list of
    // two and fail the comparison.
    const QStringList made = {QString(), "Making DXT1 Texture", "Making fsh file"};
    // The upload adds two steps to the three of a loose kit. The forced case expects this same
    // list, so the /r run must not name a step of its own.
    const QStringList uploaded = made + QStringList{"Uploading kit to big file", "Processing big file - Wait"};
    const std::vector<Case> cases = {
        {"in the archive, same size class",
         1,
         0,
         {512, 256},
         false,
         {"nardex1 /e zdata_04.big TEXTURE TEXTURE", "patcher -file camiseta.bmp -dxt1",
          "nardex1 /i zdata_04.big TEXTURE TEXTURE /c"},
         uploaded,
         MsgIcon::Information,
         {"data/zdata_04.big"}},
        {"in the archive, Force rebuild",
         5,
         0,
         {512, 256},
         true,
         {"nardex1 /e zdata_04.big TEXTURE TEXTURE", "patcher -file camiseta.bmp -dxt1",
          "nardex1 /i zdata_04.big TEXTURE TEXTURE /c", "nardex1 /r zdata_04.big"},
         uploaded,
         MsgIcon::Information,
         {"data/zdata_04.big"}},
        {"in no archive: loose, with its record",
         7,
         3,
         {1024, 512},
         false,
         {"nardex1 /e zdata_04.big TEXTURE TEXTURE", "patcher -file camiseta.bmp -dxt1"},
         made,
         MsgIcon::None,
         {"data/cmn/fifa.db", "data/cmn/fifa.db.backup", "data/probando.dat", "TEXTURE"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Must give the name the job builds itself: prefix, code of the kit type, "_0_", team,
        // ".fsh". For team 7 the name ends in "_0_7.fsh".
        const QString texture = kitPrefix + QStringLiteral("%1_0_%2.fsh").arg(KitCode(KitType(c.kitType))).arg(c.team);
        const QMap<QString, QByteArray> before = gameFiles();
        Recorder recorder;
        QStringList steps;
        QStringList questions;
        const MakeKitOutcome outcome = make(c.team, c.kitType, c.size, c.force, recorder, &steps, &questions);
        EXPECT_TRUE(outcome.made);
        EXPECT_EQ(outcome.message, "Kit Ready! Enjoy!");
        EXPECT_EQ(outcome.icon, c.icon);
        EXPECT_EQ(questions, QStringList({"Are you sure you want to make this kit?"}));
        // replaceInStrings changes the list it is called on, so it works on a copy of the const
        // case. Both TEXTURE words of "nardex1 /e zdata_04.big TEXTURE TEXTURE" become the kit's
        // name.
        EXPECT_EQ(recorder.lines(), QStringList(c.runs).replaceInStrings(QStringLiteral("TEXTURE"), texture));
        for (const ToolRun& run : recorder.runs) EXPECT_EQ(run.folder, program());
        EXPECT_EQ(steps, c.steps);
        QStringList changed = lwtest::changed(before, gameFiles());
        // changed() gives changed and removed files first and added ones after them, so the order
        // depends on what existed before. The expected list is not sorted here: a new case must
        // list its files in sorted order, with the texture name, which starts with "p", after the
        // "data/" paths.
        changed.sort();
        EXPECT_EQ(changed, QStringList(c.changed).replaceInStrings(QStringLiteral("TEXTURE"), texture));
        EXPECT_EQ(leftTemporaries(), QStringList());
    }
}

// Before the question nothing is written; an answer No ends the job without a word.
TEST_F(MakeKitJob, RefusalsAndNoComeBeforeAnyChange) {
    struct Case {
        const char* what;
        std::optional<int> team;
        QSize size; // empty: no bitmap
        bool answer;
        int runs;
        const char* message;
        int questions;
    };
    // The `runs` column shows how far the job gets: without a team it stops before any tool, while
    // with one it has already run a tool when it refuses the bitmap or asks. That run must leave
    // the game's files alone too.
    const std::vector<Case> cases = {
        {"no team", std::nullopt, {512, 256}, true, 0, "Select a team first", 0},
        {"no bitmap", 12, {}, true, 1, "First load a kit bitmap", 0},
        {"a bitmap of another size",
         12,
         {300, 200},
         true,
         1,
         "A kit bitmap must be 512x256 or 1024x512 pixels; camiseta.bmp is 300x200.",
         0},
        {"the answer is No", 12, {512, 256}, false, 1, "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The case before leaves its bitmap behind; "no bitmap" follows a case that wrote one of
        // 512x256 and would otherwise find it and go on to the question.
        QFile::remove(file(QStringLiteral("camiseta.bmp")));
        MakeKitRequest request;
        request.choice.teamId = c.team;
        request.choice.kitType = KitType::Home;
        // A `{}` size is QSize's default of -1x-1, which isEmpty() accepts. The path is then still
        // filled in, but no file lies there.
        request.bitmapPath =
            c.size.isEmpty() ? file(QStringLiteral("camiseta.bmp")) : workingBitmap(c.size.width(), c.size.height());
        int questions = 0;
        request.confirm = [&](const QString&) {
            ++questions;
            return c.answer;
        };
        QStringList steps;
        const QMap<QString, QByteArray> before = gameFiles();
        Recorder recorder;
        const MakeKitOutcome outcome =
            makeKit(request, recorder.runner(), [&](const QString& step) { steps.append(step); });
        EXPECT_FALSE(outcome.made);
        EXPECT_EQ(outcome.message, QLatin1String(c.message));
        EXPECT_EQ(recorder.runs.size(), c.runs);
        EXPECT_EQ(questions, c.questions);
        // Even the empty first step would show here, since a list holding one empty text is not an
        // empty list. So no step may be reported before the question is answered with Yes.
        EXPECT_EQ(steps, QStringList());
        EXPECT_EQ(lwtest::changed(before, gameFiles()), QStringList());
    }
}

// Handed to a case's `faults` when it runs, because the texture name depends on the team and kit
// type of that case.
struct Paths {
    std::string program;
    std::string game;
    std::string texture;
};

// Every failure after the question, a tool's or a write's, and the rollbacks behind them.
TEST_F(MakeKitJob, FailuresLeaveTheGameAsThePromiseSays) {
    struct Case {
        const char* what;
        int team; // home kit 0 of teams 1 and 12 lies in zdata_04.big; training kit 3 of team 7 in none
        int kitType;
        bool force;
        // Null lets all tools run for real, so that the failure comes from `faults` instead.
        const char* failRun; // a run whose arguments start so ends with status 3 instead
        std::function<void(lwtest::SaveFaults&, const Paths&)> faults;
        QString message;     // the start of it; PROGRAM, GAME and TEXTURE stand for those paths
        QStringList changed; // TEXTURE for the loose kit
        QString says = {};   // a later part of the message
    };
    using Faults = lwtest::SaveFaults;
    using Rename = Faults::RenameFault;
    // Needed as a function that does nothing: `faults` is called for each case, and calling an
    // empty std::function throws.
    const auto none = [](Faults&, const Paths&) {};
    const QString untouched = QStringLiteral("The game's files were left as they were.");
    const QString recordFailed = QStringLiteral("Adding the kit record to cmn\\fifa.db failed: ");
    const std::vector<Case> cases = {
        {"patcher fails",
         12,
         0,
         false,
         "-file",
         none,
         "Making the DXT1 texture failed: patcher ended with status 3. " + untouched,
         {}},
        {"the upload fails",
         12,
         0,
         false,
         "/i",
         none,
         "Uploading the kit to zdata_04.big failed: nardex1 ended with status 3. " + untouched,
         {}},
        {"the rebuild fails: the earlier archive is put back",
         12,
         0,
         true,
         "/r",
         none,
         "Rebuilding zdata_04.big failed: nardex1 ended with status 3. " + untouched,
         {}},
        {"the rebuild fails and so does the put-back",
         12,
         0,
         true,
         "/r",
         [](Faults& f, const Paths&) {
             // Refuses the job's own rename onto the archive, which is the put-back. The upload by
             // nardex1 is not hit, so the new kit stays in the archive and the archive counts as
             // changed.
             f.renames = {Rename{"/zdata_04.big", {}, 0}};
         },
         "Rebuilding zdata_04.big failed: nardex1 ended with status 3. The new kit is in the archive, which was left "
         "as the upload wrote it. Putting the earlier archive back failed: couldn't rename",
         {"data/zdata_04.big"}},
        {"the template's save: disk full",
         12,
         0,
         false,
         nullptr,
         [](Faults& f, const Paths& p) { f.writeFolder = p.program; },
         "Making the fsh file failed: ",
         {}},
        {"the template's save: rename refused",
         12,
         0,
         false,
         nullptr,
         [](Faults& f, const Paths&) {
             // Matches by the name renamed to, so the save of the working copy of the template
             // fails at its last move.
             f.renames = {Rename{"/template.fsh.nuevo", {}, 0}};
         },
         "Making the fsh file failed: ",
         {}},
        {"the template's rename to the kit's name refused",
         12,
         0,
         false,
         nullptr,
         [](Faults& f, const Paths&) {
             // Matches by the name renamed from. The save onto template.fsh.nuevo therefore
             // succeeds, and the next move, from there to the kit's name, is the one refused.
             f.renames = {Rename{{}, "/template.fsh.nuevo", 0}};
         },
         "Making the fsh file failed: couldn't rename 'PROGRAM/template.fsh.nuevo' to 'PROGRAM/TEXTURE'",
         {}},
        {"the loose kit's write: disk full",
         7,
         3,
         false,
         nullptr,
         [](Faults& f, const Paths& p) { f.writeFolder = p.game; },
         "Copying the kit into the game folder failed: ",
         {}},
        // The record's own files are written before fifa.db, which stays as it was.
        {"the record's write fails after the loose kit is written: the earlier kit is put back",
         7,
         3,
         false,
         nullptr,
         [](Faults& f, const Paths&) {
             // The loose kit is already in place when this rename is refused, so the job has to
             // restore the earlier one: TEXTURE is missing from the changed files below.
             f.renames = {Rename{"/cmn/fifa.db", {}, 0}};
         },
         recordFailed,
         {"data/cmn/fifa.db.backup", "data/probando.dat"}},
        {"the record's write fails and so does putting the earlier kit back",
         7,
         3,
         false,
         nullptr,
         [](Faults& f, const Paths& p) {
             // The last number is how many matching renames pass before one is refused. With 1,
             // the new kit's own write goes through and the put-back fails; with 0 the kit could
             // not be written at all and the record would not be reached.
             f.renames = {Rename{"/cmn/fifa.db", {}, 0}, Rename{p.game + "/" + p.texture, {}, 1}};
         },
         recordFailed,
         {"TEXTURE", "data/cmn/fifa.db.backup", "data/probando.dat"},
         "The new kit is still in the game folder: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString texture = kitPrefix + QStringLiteral("%1_0_%2.fsh").arg(KitCode(KitType(c.kitType))).arg(c.team);
        // The last two cases both expect the backup and probando.dat among the changed files. Left
        // over from the first of them, they could be written again with the same bytes and not
        // show as a change.
        QFile::remove(file(QStringLiteral("cmn/fifa.db.backup")));
        QFile::remove(file(QStringLiteral("probando.dat")));
        // A loose kit an earlier run left, which a failed record must not cost.
        const QString loose = game() + QLatin1Char('/') + texture;
        ASSERT_TRUE(lwtest::writeAll(loose, "an earlier loose kit"));
        // Taken after the loose kit is written, so TEXTURE counts as changed exactly when the
        // earlier kit's bytes are not there at the end.
        const QMap<QString, QByteArray> before = gameFiles();
        Recorder recorder;
        if (c.failRun) recorder.instead = lwtest::failing(QLatin1String(c.failRun), 3);
        lwtest::SaveFaults faults;
        c.faults(faults, {program().toStdString(), game().toStdString(), texture.toStdString()});
        MakeKitOutcome outcome;
        {
            // Lives just for the job: the checks and removals after this block must not meet the
            // faults. `faults` is declared outside because the layer uses it.
            const durable::ScopedFileLayer layer(faults);
            outcome = make(c.team, c.kitType, {512, 256}, c.force, recorder);
        }
        QString message = c.message;
        message.replace(QStringLiteral("PROGRAM"), program()).replace(QStringLiteral("TEXTURE"), texture);
        EXPECT_FALSE(outcome.made);
        EXPECT_FALSE(outcome.quitting);
        EXPECT_TRUE(outcome.message.startsWith(message)) << outcome.message.toStdString();
        // For a case without `says` this holds for any message, since every string contains the
        // empty one.
        EXPECT_TRUE(outcome.message.contains(c.says)) << outcome.message.toStdString();
        EXPECT_EQ(outcome.icon, MsgIcon::Critical);
        QStringList changed = lwtest::changed(before, gameFiles());
        changed.sort();
        QStringList expected = QStringList(c.changed).replaceInStrings(QStringLiteral("TEXTURE"), texture);
        // Sorted after the replacement, because the real name sorts elsewhere than the
        // placeholder: in the last case TEXTURE is listed first but its name comes after the
        // "data/" paths.
        expected.sort();
        EXPECT_EQ(changed, expected);
        if (!c.changed.contains(QStringLiteral("TEXTURE"))) {
            EXPECT_EQ(readAll(loose), "an earlier loose kit");
        }
        EXPECT_EQ(leftTemporaries(), QStringList());
        QFile::remove(loose);
    }
}

// A failed rebuild after another program changed the archive since the upload: its change stays,
// and the put-back waits for another program's change in the folder before it looks.
TEST_F(MakeKitJob, AFailedRebuildPutsBackOnlyTheArchiveTheUploadWrote) {
    struct Case {
        const char* what;
        bool otherHoldsTheLock; // the other program is still changing the archive when the rebuild fails
    };
    for (const Case& c : std::vector<Case>{{"changed before the rebuild failed", false},
                                           {"changing it while the rebuild fails", true}}) {
        SCOPED_TRACE(c.what);
        const QString archive = file(QStringLiteral("zdata_04.big"));
        // Read before the job starts, so these bytes differ both from the archive the job would
        // put back and from the one the upload writes. Finding them at the end shows that neither
        // replaced them.
        const QByteArray others = readAll(archive) + QByteArray("another program's member");
        // Declared outside the hook, so that the writer outlives the failed run and is still at
        // work while the job tries its put-back.
        std::optional<nardex::test::OtherWriter> other;
        Recorder recorder;
        recorder.instead = [&](const ToolRun& run) -> std::optional<RunResult> {
            // No answer means the real tool runs: extraction, patcher and upload do their work,
            // and just the rebuild is replaced.
            if (run.args.first() != QLatin1String("/r")) return std::nullopt;
            if (c.otherHoldsTheLock) {
                other.emplace(archive.toStdString(), others.toStdString(), std::chrono::milliseconds(400));
            } else {
                EXPECT_TRUE(replaceWhole(archive, others));
            }
            // The rebuild is reported as failed without having touched the archive, so the other
            // program's bytes are the one change since the upload.
            return exited(1, run.program);
        };
        const MakeKitOutcome outcome = make(12, 0, {512, 256}, true, recorder);
        if (other) {
            // Confirms that the other writer finished its change, before the archive is read
            // below.
            EXPECT_TRUE(other->wait());
        }
        EXPECT_FALSE(outcome.made);
        EXPECT_TRUE(outcome.message.contains(
            QStringLiteral("Another program changed zdata_04.big after the upload, so it was left as it is")))
            << outcome.message.toStdString();
        EXPECT_EQ(readAll(archive), others);
        EXPECT_EQ(leftTemporaries(), QStringList());
    }
}

// A tool that fails says why in its last line; the message names the step, then that reason.
TEST_F(MakeKitJob, AFailedToolRunSaysTheToolsReason) {
    struct Case {
        const char* what;
        std::function<std::optional<RunResult>(const ToolRun&)> instead;
        // The rebuild case needs it, as there is no /r run to fail without Force rebuild.
        bool force;
        QString message; // its start; the message ends with REASON and "The game's files ..."
        QString reason;  // the tool's own words
    };
    const QString untouched = QStringLiteral(". The game's files were left as they were.");
    // Just the text of a made-up tool answer; the test does not wait 30 s for it.
    const QString lockText = QStringLiteral(
        "couldn't change 'zdata_04.big': another program's change in its folder went on for more than 30 s");
    // The made-up outputs carry the tool's name and a line end, which the message must drop:
    // "patcher: cannot read 'camiseta.bmp'" with status 2 becomes "patcher ended with status 2:
    // cannot read 'camiseta.bmp'".
    const std::vector<Case> cases = {
        {"the upload on a full disk, the real tool", lwtest::diskFullUnder("/i", 64 * 1024), false,
         "Uploading the kit to zdata_04.big failed: nardex1 ended with status 1: ",
         "write error while writing to packfile"},
        {"the upload: another program's change went on", lwtest::failingWith("/i", 1, "nardex1: " + lockText + "\n"),
         false, "Uploading the kit to zdata_04.big failed: nardex1 ended with status 1: ", lockText},
        {"the rebuild: disk full",
         lwtest::failingWith("/r", 1, "nardex1: write error while writing to packfile (disk full?)\n"), true,
         "Rebuilding zdata_04.big failed: nardex1 ended with status 1: ",
         "write error while writing to packfile (disk full?)"},
        {"patcher", lwtest::failingWith("-file", 2, "patcher: cannot read 'camiseta.bmp'\n"), false,
         "Making the DXT1 texture failed: patcher ended with status 2: ", "cannot read 'camiseta.bmp'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QMap<QString, QByteArray> before = gameFiles();
        Recorder recorder;
        recorder.instead = c.instead;
        const MakeKitOutcome outcome = make(12, 0, {512, 256}, c.force, recorder);
        EXPECT_FALSE(outcome.made);
        // Start and end are checked apart, so the tool may say more after `reason`, as the real
        // nardex1 in the first case may.
        EXPECT_TRUE(outcome.message.startsWith(c.message + c.reason)) << outcome.message.toStdString();
        EXPECT_TRUE(outcome.message.endsWith(untouched)) << outcome.message.toStdString();
        // In the rebuild case the upload has already written the archive, so an empty list here
        // means that the job put the earlier one back byte for byte.
        EXPECT_EQ(lwtest::changed(before, gameFiles()), QStringList());
        EXPECT_EQ(leftTemporaries(), QStringList());
    }
}

} // namespace
