// Every kit job on a game whose files and folders are all spelled in upper case (FIFA.FAT,
// CMN/FIFA.DB, ZDATA_04.BIG, GUI/KITS/KITS.BIG, the tools and data files beside them), as a game
// installed from a Windows disc stands: each job finds the game's files without regard to case and
// names them to the tools as they are spelled on disk; no file is made beside one of another case.
#include "jobtesthelpers.h"
#include "minikittesthelpers.h"

#include "core/drccommandline.h"
#include "core/kitbitmap.h"
#include "core/rendererscripts.h"
#include "jobs/exportkit.h"
#include "jobs/importminikit.h"
#include "jobs/makekit.h"
#include "jobs/previewkit.h"

#include <QDirIterator>

#include <gtest/gtest.h>

using namespace lw;

namespace {

class UpperCaseGame : public lwtest::DemoGameJobTest {
protected:
    void SetUp() override {
        DemoGameJobTest::SetUp();
        const QString kits = file(QStringLiteral("gui/kits"));
        for (const char* name : {"minikit.fsh", "kit.fsh"})
            ASSERT_TRUE(QFile::copy(QStringLiteral(DATA_FILES_DIR "/gui/kits/") + QLatin1String(name),
                                    kits + QLatin1Char('/') + QLatin1String(name)));
        ASSERT_TRUE(QFile::copy(QStringLiteral(NARDEX_EXE), file(QStringLiteral("nardex"))));
        // Left by an earlier pick on the machine the game came from.
        lwtest::kitBitmap(512, 256).save(file(QStringLiteral("camiseta.bmp")), "BMP");
        lwtest::writePlainBitmap(kits + QStringLiteral("/camiseta.bmp"), QColor(0, 0, 255));
        ASSERT_TRUE(lwtest::upperCaseTree(program()));
        names_ = spellings();
    }

    QString upper(const QString& relative) const { return program() + QLatin1Char('/') + relative.toUpper(); }

    // Every name below the game folder, with the folders it lies in, in lower case: a name made
    // beside one of another spelling shows up twice.
    QStringList spellings() const {
        QStringList names;
        for (QDirIterator it(game(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                             QDirIterator::Subdirectories);
             it.hasNext();)
            names.append(QDir(game()).relativeFilePath(it.next()).toLower());
        names.sort();
        return names;
    }
    // Names that stand twice in one folder, spelled in two ways.
    QStringList doubles() const {
        QStringList names = spellings();
        names.removeDuplicates();
        QStringList all = spellings();
        for (const QString& name : names) all.removeOne(name);
        return all;
    }

    QStringList names_;
};

TEST_F(UpperCaseGame, MakeAKitNamesTheFilesAsTheyAreSpelled) {
    struct Case {
        const char* what;
        int team;
        int kitType;
        QStringList runs; // with TEXTURE for the kit's texture name
        QString changed;  // a game file the kit goes into
    };
    const std::vector<Case> cases = {
        {"in the archive",
         1,
         0,
         {"nardex1 /e ZDATA_04.BIG TEXTURE TEXTURE", "patcher -file CAMISETA.BMP -dxt1",
          "nardex1 /i ZDATA_04.BIG TEXTURE TEXTURE /c"},
         "ZDATA_04.BIG"},
        {"loose, with its record",
         7,
         3,
         {"nardex1 /e ZDATA_04.BIG TEXTURE TEXTURE", "patcher -file CAMISETA.BMP -dxt1"},
         "CMN/FIFA.DB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString texture = kitPrefix + QStringLiteral("%1_0_%2.fsh").arg(KitCode(KitType(c.kitType))).arg(c.team);
        const QByteArray before = readAll(upper(c.changed));
        ASSERT_FALSE(before.isEmpty());
        MakeKitRequest request;
        request.choice.teamId = c.team;
        request.choice.kitType = KitType(c.kitType);
        request.bitmapPath = kitBitmapInUse(QString());
        request.confirm = [](const QString&) { return true; };
        Recorder recorder;
        const MakeKitOutcome outcome = makeKit(request, recorder.runner(), [](const QString&) {});
        EXPECT_TRUE(outcome.made) << outcome.message.toStdString();
        EXPECT_EQ(outcome.message, "Kit Ready! Enjoy!");
        EXPECT_EQ(recorder.lines(), QStringList(c.runs).replaceInStrings(QStringLiteral("TEXTURE"), texture));
        EXPECT_NE(readAll(upper(c.changed)), before);
        EXPECT_EQ(doubles(), QStringList());
    }
}

TEST_F(UpperCaseGame, ThePreviewFindsTheKitScriptsAndRenderer) {
    ASSERT_TRUE(lwtest::writeAll(game() + QStringLiteral("/DRC.EXE"), "#!/bin/sh\n"));
    const QByteArray view = readAll(upper(QStringLiteral("cmn/be/drcscr.bin")));
    PreviewKitRequest request;
    request.choice.teamId = 1;
    request.choice.kitType = KitType::Home;
    request.view = rendererscript::view159;
    request.resolution = QStringLiteral("800x600");
    QList<ToolRun> renderers;
    request.startRenderer = [&](const ToolCommand& command) {
        renderers.append({command.program, command.arguments, command.workingFolder});
        return exited(0);
    };
    Recorder recorder;
    const PreviewKitOutcome outcome = previewKit(request, recorder.runner(), [](const QString&) {});
    EXPECT_TRUE(outcome.shown) << outcome.message.toStdString();
    EXPECT_TRUE(outcome.message.isEmpty()) << outcome.message.toStdString();
    const QString texture = kitPrefix + QStringLiteral("0_0_1.fsh");
    EXPECT_EQ(recorder.lines(), QStringList({"nardex1 /e ZDATA_04.BIG " + texture + " " + texture}));
    ASSERT_EQ(renderers.size(), 1);
    EXPECT_EQ(renderers[0].program, game() + QStringLiteral("/DRC.EXE"));
    EXPECT_NE(readAll(upper(QStringLiteral("cmn/be/drcscr.bin"))), view);
    EXPECT_EQ(doubles(), QStringList());
}

TEST_F(UpperCaseGame, TheExportConvertsTheKit) {
    // A graft an earlier export left, spelled as the rest.
    ASSERT_TRUE(lwtest::writeAll(upper(QStringLiteral("conversiona.dds")), "old"));
    Recorder recorder;
    const ExportKitOutcome outcome =
        exportKit({{12, KitType::Home, false, {}}, false}, recorder.runner(), [](const QString&) {});
    EXPECT_TRUE(outcome.exported) << outcome.message.toStdString();
    const QString texture = kitPrefix + QStringLiteral("0_0_12.fsh");
    EXPECT_EQ(recorder.lines(),
              QStringList({"nardex1 /e ZDATA_04.BIG " + texture + " " + texture, "patcher2 CONVERSIONA.DDS"}));
    EXPECT_FALSE(readAll(file(QStringLiteral("test.tga"))).isEmpty());
    EXPECT_EQ(doubles(), QStringList());
}

TEST_F(UpperCaseGame, TheMinikitImportPutsThePictureIntoKitsBig) {
    const QString kitsBig = upper(QStringLiteral("gui/kits/kits.big"));
    const QByteArray original = readAll(kitsBig);
    ASSERT_FALSE(original.isEmpty());
    const QString red = lwtest::writePlainBitmap(game() + QStringLiteral("/my kits/red.bmp"), QColor(255, 0, 0));
    Recorder recorder;
    const MinikitOutcome outcome = importMinikit({5, 1, red}, recorder.runner());
    EXPECT_TRUE(outcome.imported) << outcome.message.toStdString();
    EXPECT_EQ(outcome.message, "Minikit Imported!");
    EXPECT_EQ(recorder.lines().first(), "nardex1 /e KITS.BIG data/gui/kits/k5.big k5.big");
    EXPECT_EQ(recorder.lines().last(), "nardex1 /i KITS.BIG data/gui/kits/k5.big k5.big /c");
    EXPECT_NE(readAll(kitsBig), original);
    QImage allRed(128, 256, QImage::Format_RGB32);
    allRed.fill(QColor(255, 0, 0));
    EXPECT_EQ(lwtest::collectionPicture(lwtest::teamPictures(kitsBig, 5), "4   "), allRed);
    // The backup of the game's own kits.big, and the user's bitmap in the spelling it had.
    EXPECT_EQ(readAll(minikitBackupFile()), original);
    EXPECT_EQ(readAll(upper(QStringLiteral("gui/kits/camiseta.bmp"))), readAll(red));
    QStringList added = spellings();
    for (const QString& name : names_) added.removeOne(name);
    EXPECT_EQ(added, QStringList({"data/gui/kits/kits.big.bak", "my kits", "my kits/red.bmp"}));
}

} // namespace
