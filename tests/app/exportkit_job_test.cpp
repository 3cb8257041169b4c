// The kit export without a window, on a generated demo game with the real nardex1 and patcher2
// behind a recording runner: the runs of each source of the kit, and how every failure, a tool's
// or a write's, is named. The export never changes the game's files.
#include "jobtesthelpers.h"

#include "jobs/exportkit.h"

#include <gtest/gtest.h>

#include <optional>

using namespace lw;

namespace {

class ExportKitJob : public lwtest::DemoGameJobTest {};

TEST_F(ExportKitJob, TakesTheKitFromWhereItIsAndConvertsIt) {
    struct Case {
        const char* what;
        int team; // home kit 0 of team 12 lies in zdata_04.big; training kit 3 of team 7 in no archive
        int kitType;
        bool loose;          // a loose copy in the game folder
        const char* failRun; // a run whose arguments start so ends with status 3 instead
        std::function<void(lwtest::SaveFaults&, const QString& program)> faults;
        bool exported;
        QString message; // its start
        MsgIcon icon;
    };
    using Faults = lwtest::SaveFaults;
    const auto none = [](Faults&, const QString&) {};
    const std::vector<Case> cases = {
        {"from the archive", 12, 0, true, nullptr, none, true, "", MsgIcon::None},
        {"the loose copy", 7, 3, true, nullptr, none, true, "", MsgIcon::None},
        {"in neither place", 7, 3, false, nullptr, none, false, "This Kit does not exist in FIFA 2004",
         MsgIcon::Information},
        {"patcher2 fails", 12, 0, false, "conversiona.dds", none, false,
         "patcher2 did not convert the kit to test.tga: it ended with status 3", MsgIcon::Exclamation},
        {"the kit's copy: disk full", 12, 0, false, nullptr,
         [](Faults& f, const QString& program) { f.writeFolder = program.toStdString(); }, false,
         "The kit could not be copied: ", MsgIcon::Exclamation},
        {"the DDS file's rename refused", 12, 0, false, nullptr,
         [](Faults& f, const QString&) {
             f.renames = {Faults::RenameFault{"/conversiona.dds", {}, 0}};
         },
         false, "The DDS file could not be written: ", MsgIcon::Exclamation},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString texture = kitPrefix + QStringLiteral("%1_0_%2.fsh").arg(KitCode(KitType(c.kitType))).arg(c.team);
        const QString loose = game() + QLatin1Char('/') + texture;
        QFile::remove(loose);
        QFile::remove(file(QStringLiteral("test.tga")));
        QFile::remove(file(texture));
        if (c.loose) {
            ASSERT_TRUE(lwtest::writeAll(loose, lwtest::readAll(file(QStringLiteral("template0.fsh")))));
        }
        const QMap<QString, QByteArray> before = gameFiles();
        Recorder recorder;
        if (c.failRun) recorder.instead = lwtest::failing(QLatin1String(c.failRun), 3);
        Faults faults;
        c.faults(faults, program());
        ExportKitOutcome outcome;
        QStringList steps;
        {
            const durable::ScopedFileLayer layer(faults);
            ExportKitRequest request;
            request.choice.teamId = c.team;
            request.choice.kitType = KitType(c.kitType);
            outcome = exportKit(request, recorder.runner(), [&](const QString& step) { steps.append(step); });
        }
        EXPECT_EQ(outcome.exported, c.exported);
        if (c.message.isEmpty()) {
            EXPECT_TRUE(outcome.message.isEmpty()) << outcome.message.toStdString();
        } else {
            EXPECT_TRUE(outcome.message.startsWith(c.message)) << outcome.message.toStdString();
        }
        EXPECT_EQ(outcome.icon, c.icon);
        EXPECT_EQ(outcome.bigFile, "zdata_04.big");
        EXPECT_EQ(outcome.textureFile, texture);
        EXPECT_EQ(steps, QStringList({QString()}));
        QStringList runs = {"nardex1 /e zdata_04.big " + texture + " " + texture};
        if (c.exported || c.failRun) runs.append(QStringLiteral("patcher2 conversiona.dds"));
        EXPECT_EQ(recorder.lines(), runs);
        EXPECT_EQ(QFile::exists(file(QStringLiteral("test.tga"))), c.exported);
        EXPECT_FALSE(QFile::exists(file(QStringLiteral("conversiona.dds"))));
        EXPECT_EQ(lwtest::changed(before, gameFiles()), QStringList());
        EXPECT_EQ(leftTemporaries(), QStringList());
    }
}

TEST_F(ExportKitJob, ARefusalComesBeforeAnyRun) {
    Recorder recorder;
    QStringList steps;
    const ExportKitOutcome outcome =
        exportKit({KitChoice{}, false}, recorder.runner(), [&](const QString& step) { steps.append(step); });
    EXPECT_FALSE(outcome.exported);
    EXPECT_EQ(outcome.message, "Select a team first");
    EXPECT_EQ(outcome.icon, MsgIcon::Information);
    EXPECT_TRUE(recorder.runs.isEmpty());
    EXPECT_TRUE(steps.isEmpty());
}

// Where the team list is empty because there is no teams.ini, a refusal for want of a team says so;
// a refusal for anything else does not.
TEST_F(ExportKitJob, OnlyAMissingTeamPointsAtAMissingTeamList) {
    struct Case {
        const char* what;
        KitChoice choice;
        QString message;
    };
    ASSERT_TRUE(QFile::remove(file(QStringLiteral("teams.ini"))));
    const QString hint = QStringLiteral("\n\nNo teams.ini was found in %1, the folder the program was started on.")
                             .arg(QDir::toNativeSeparators(program()));
    const std::vector<Case> cases = {
        {"no team", {{}, KitType::Home, false, {}}, "Select a team first" + hint},
        {"no kit type", {5, {}, false, {}}, "Select a kit type first"},
        {"no referee kit", {{}, {}, true, {}}, "Select a referee kit first"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Recorder recorder;
        const ExportKitOutcome outcome = exportKit({c.choice, true}, recorder.runner(), [](const QString&) {});
        EXPECT_EQ(outcome.message, c.message);
        EXPECT_TRUE(recorder.runs.isEmpty());
    }
}

} // namespace
