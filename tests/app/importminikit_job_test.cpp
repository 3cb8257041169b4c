// The minikit import without a window: the tool runs it makes, recorded over the real nardex and
// nardex1 on the demo game's kits.big, what it does to kits.big, and how every failure leaves it.
#include "minikittesthelpers.h"
#include "recordingrunner.h"

#include "commands/commandline.h"
#include "frame/archiveruns.h"
#include "frame/launcher.h"
#include "gameformats/bigarchivetool.h"
#include "host/durablesave.h"
#include "jobs/importminikit.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>

using namespace lw;
using lwtest::readAll;

namespace {

using lwtest::exited;
using lwtest::Recorder;
using lwtest::ToolRun;

class MinikitImport : public ::testing::Test {
protected:
    void SetUp() override {
        lwtest::installMinikitFiles(folder.program());
        original = readAll(kitsBig());
        red = lwtest::writePlainBitmap(folder.game() + QStringLiteral("/my kits/red.bmp"), QColor(255, 0, 0));
    }

    QString minikits(const QString& name) const { return folder.file(QStringLiteral("gui/kits/") + name); }
    QString kitsBig() const { return minikits(QStringLiteral("kits.big")); }

    // What is left in gui\kits besides the files that belong there.
    QStringList leftovers() const {
        QStringList names = QDir(minikits(QString())).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        for (const char* keep :
             {"kits.big", "kits.big.bak", "minikit.fsh", "kit.fsh", "kit.o", "kit.const", "camiseta.bmp"})
            names.removeAll(QLatin1String(keep));
        return names;
    }

    MinikitOutcome import(int team, int kit, Recorder& recorder, const QString& bitmap) {
        return importMinikit({team, kit, bitmap}, recorder.runner());
    }

    lwtest::ProgramFolderFixture folder;
    QByteArray original;
    QString red;
};

TEST_F(MinikitImport, RunsTheToolsInOrderInTheirFolders) {
    struct Case {
        const char* what;
        int team;
        int kit;
        bool layoutTemplates;    // kit.o and kit.const beside kit.fsh
        QList<ToolRun> pictures; // the runs on the pictures, between taking out and putting back
    };
    const QString m = minikitFolder();
    const QString w = minikitWorkFolder();
    const QString nardex = "nardex";
    const QString nardex1 = "nardex1";
    const ToolRun ebmp{nardex, {"-ebmp", "minikit.fsh", "camiseta.bmp", "0000"}, w};
    const ToolRun r1{nardex, {"-r", "kit.fsh", "camiseta1.bmp", "1   "}, w};
    const ToolRun r2{nardex, {"-r", "kit.fsh", "camiseta2.bmp", "4   "}, w};
    const ToolRun r3{nardex, {"-r", "kit.fsh", "camiseta3.bmp", "7   "}, w};
    // The team's pack taken out of kits.big, its collection out of it in the work folder, the runs on
    // the pictures, then the collection (and the layout templates, where they lie beside kit.fsh)
    // put into the pack there and the pack back into kits.big.
    const auto kitRuns = [&](int team, const QList<ToolRun>& pictures, bool layoutTemplates) {
        const QString pack = QStringLiteral("k%1.big").arg(team);
        const QString member = QStringLiteral("data/gui/kits/") + pack;
        const QString collection = QStringLiteral("k%1.fsh").arg(team);
        QList<ToolRun> runs{{nardex1, {"/e", "kits.big", member, pack}, m},
                            {nardex1, {"/e", pack, collection, collection}, w}};
        runs += pictures;
        runs.append({nardex, {"-p", pack, collection}, w});
        if (layoutTemplates)
            for (const char* layout : {"o", "const"})
                runs.append({nardex, {"-p", pack, QStringLiteral("k%1.%2").arg(team).arg(QLatin1String(layout))}, w});
        runs.append({nardex1, {"/i", "kits.big", member, pack, "/c"}, m});
        return runs;
    };
    const std::vector<Case> cases = {
        {"three pictures, away kit", 5, 1, false, {ebmp, ebmp, ebmp, r1, r2, r3}},
        {"two pictures, home kit, layout templates", 7, 0, true, {ebmp, ebmp, r1, r2}},
        {"two pictures, third kit", 7, 2, false, {ebmp, ebmp, r1, r2, r3}},
    };
    for (const Case& c : cases) {
        lwtest::writeAll(kitsBig(), original);
        for (const char* layout : {"kit.o", "kit.const"}) {
            if (c.layoutTemplates)
                lwtest::writeAll(minikits(QLatin1String(layout)), "layout " + QByteArray(layout));
            else
                QFile::remove(minikits(QLatin1String(layout)));
        }
        const QByteArray templates = readAll(minikits("minikit.fsh")) + readAll(minikits("kit.fsh"));
        Recorder recorder;
        const MinikitOutcome outcome = import(c.team, c.kit, recorder, red);
        EXPECT_EQ(recorder.runs, kitRuns(c.team, c.pictures, c.layoutTemplates)) << c.what;
        EXPECT_TRUE(outcome.imported) << c.what << ": " << outcome.message.toStdString();
        EXPECT_EQ(outcome.message, "Minikit Imported!") << c.what;
        EXPECT_EQ(outcome.icon, MsgIcon::Information) << c.what;
        EXPECT_EQ(leftovers(), QStringList()) << c.what;
        EXPECT_EQ(readAll(minikits("minikit.fsh")) + readAll(minikits("kit.fsh")), templates) << c.what;
        EXPECT_NE(readAll(kitsBig()), original) << c.what;
        if (c.layoutTemplates) {
            const QByteArray pack = lwtest::packMember(kitsBig(), "data/gui/kits/k7.big");
            QTemporaryDir scratch;
            lwtest::writeAll(scratch.filePath("k7.big"), pack);
            EXPECT_EQ(lwtest::packMember(scratch.filePath("k7.big"), "k7.o"), "layout kit.o") << c.what;
        }
    }
}

TEST_F(MinikitImport, StartsNothingWithoutATeamOrABitmap) {
    struct Case {
        const char* what;
        std::optional<int> team;
        QString bitmap;
        bool oldCopy; // camiseta.bmp left by an earlier pick
        const char* message;
    };
    lwtest::writeAll(folder.file("notes.bmp"), "not a picture");
    const std::vector<Case> cases = {
        {"never picked", 5, QString(), false, "First load a kit bitmap"},
        {"picked file vanished", 5, folder.file("gone.bmp"), false, "First load a kit bitmap"},
        {"picked file is no picture", 5, folder.file("notes.bmp"), false, "First load a kit bitmap"},
        {"copy is no picture either", 5, QString(), true, "First load a kit bitmap"},
        {"no team selected", std::nullopt, red, false, "First select a team"},
    };
    for (const Case& c : cases) {
        QFile::remove(minikits("camiseta.bmp"));
        if (c.oldCopy) lwtest::writeAll(minikits("camiseta.bmp"), "BM broken");
        Recorder recorder;
        const MinikitOutcome outcome = importMinikit({c.team, 0, c.bitmap}, recorder.runner());
        EXPECT_TRUE(recorder.runs.isEmpty()) << c.what;
        EXPECT_FALSE(outcome.imported) << c.what;
        EXPECT_EQ(outcome.message, QLatin1String(c.message)) << c.what;
        EXPECT_EQ(outcome.icon, MsgIcon::Critical) << c.what;
        EXPECT_TRUE(readAll(kitsBig()) == original) << c.what;
    }
}

TEST_F(MinikitImport, PutsTheBitmapIntoTheChosenPictureOnly) {
    const QByteArray before5 = lwtest::teamPictures(kitsBig(), 5);
    const QByteArray pack1 = lwtest::packMember(kitsBig(), "data/gui/kits/k1.big");
    Recorder recorder;
    ASSERT_TRUE(import(5, 1, recorder, red).imported);
    EXPECT_EQ(readAll(minikitBackupFile()), original);

    const QByteArray after5 = lwtest::teamPictures(kitsBig(), 5);
    QImage allRed(128, 256, QImage::Format_RGB32);
    allRed.fill(QColor(255, 0, 0));
    EXPECT_EQ(lwtest::collectionPicture(after5, "4   "), allRed);
    for (const char* kept : {"1   ", "7   "}) {
        const QImage picture = lwtest::collectionPicture(after5, kept);
        ASSERT_FALSE(picture.isNull()) << kept;
        EXPECT_EQ(picture, lwtest::collectionPicture(before5, kept)) << kept;
    }
    // The pack's other members and the other teams' packs are as they were.
    QTemporaryDir scratch;
    const QString pack5 = scratch.filePath("k5.big");
    lwtest::writeAll(pack5, lwtest::packMember(kitsBig(), "data/gui/kits/k5.big"));
    const QString demoPack5 = scratch.filePath("demo k5.big");
    lwtest::writeAll(demoPack5,
                     lwtest::packMember(lwtest::demoGameData() + "/gui/kits/kits.big", "data/gui/kits/k5.big"));
    for (const char* member : {"k5.o", "k5.apt", "k5.const"})
        EXPECT_EQ(lwtest::packMember(pack5, member), lwtest::packMember(demoPack5, member)) << member;
    EXPECT_EQ(lwtest::packMember(kitsBig(), "data/gui/kits/k1.big"), pack1);

    // A team with two pictures afterwards gets the template's third, not the first team's.
    const QByteArray before7 = lwtest::teamPictures(kitsBig(), 7);
    lwtest::writePlainBitmap(red, QColor(0, 0, 255));
    ASSERT_TRUE(import(7, 0, recorder, red).imported);
    const QByteArray after7 = lwtest::teamPictures(kitsBig(), 7);
    const QByteArray shipped = readAll(minikits("kit.fsh"));
    QImage allBlue = allRed;
    allBlue.fill(QColor(0, 0, 255));
    EXPECT_EQ(lwtest::collectionPicture(after7, "1   "), allBlue);
    EXPECT_EQ(lwtest::collectionPicture(after7, "4   "), lwtest::collectionPicture(before7, "4   "));
    EXPECT_EQ(lwtest::collectionPicture(after7, "7   "), lwtest::collectionPicture(shipped, "7   "));
    EXPECT_EQ(lwtest::teamPictures(kitsBig(), 5), after5);
    // The backup keeps the game's own kits.big.
    EXPECT_EQ(readAll(minikitBackupFile()), original);
}

// The pictures not chosen keep every byte, their transparency included, wherever the bitmap goes.
TEST_F(MinikitImport, LeavesThePicturesNotChosenByteIdentical) {
    struct Case {
        int team;
        int kit;
        QList<QByteArray> kept; // images of the team's collection that must stay as they were
    };
    const std::vector<Case> cases = {
        {5, 0, {"4   ", "7   "}},
        {5, 1, {"1   ", "7   "}},
        {5, 2, {"1   ", "4   "}},
        {7, 2, {"1   ", "4   "}}, // two pictures: the third comes from the template
    };
    const QList<QByteArray> names = {"1   ", "4   ", "7   "};
    QImage allRed(128, 256, QImage::Format_RGB32);
    allRed.fill(QColor(255, 0, 0));
    for (const Case& c : cases) {
        lwtest::writeAll(kitsBig(), original);
        const QByteArray before = lwtest::teamPictures(kitsBig(), c.team);
        Recorder recorder;
        ASSERT_TRUE(import(c.team, c.kit, recorder, red).imported) << c.team << " " << c.kit;
        const QByteArray after = lwtest::teamPictures(kitsBig(), c.team);
        EXPECT_EQ(after.size(), readAll(minikits("kit.fsh")).size());
        EXPECT_EQ(lwtest::collectionPicture(after, names[c.kit]), allRed) << c.team << " " << c.kit;
        for (const QByteArray& name : c.kept) {
            const QByteArray kept = lwtest::collectionRecord(before, name);
            ASSERT_FALSE(kept.isEmpty()) << c.team << " " << name.constData();
            EXPECT_TRUE(lwtest::collectionRecord(after, name) == kept)
                << c.team << " " << c.kit << " " << name.constData();
        }
    }
}

TEST_F(MinikitImport, AFailedStepIsNamedAndKitsBigStaysAsItWas) {
    struct Case {
        const char* what;
        int team;
        std::function<std::optional<RunResult>(const ToolRun&)> instead;
        const char* step; // part of the message
    };
    const auto on = [](const char* word, int nth, std::function<RunResult(const ToolRun&)> action) {
        auto seen = std::make_shared<int>(0);
        return [=](const ToolRun& run) -> std::optional<RunResult> {
            if (run.args.value(0) != QLatin1String(word) || ++*seen != nth) return std::nullopt;
            return action(run);
        };
    };
    const QByteArray cutShort = lwtest::teamPictures(kitsBig(), 5).left(200000);
    const std::vector<Case> cases = {
        {"team without a pack in kits.big", 240, {}, "k240.big could not be taken out of kits.big"},
        {"kits.big cut short", 5,
         on("/e", 1,
            [&](const ToolRun& run) {
                lwtest::writeAll(kitsBig(), original.left(original.size() / 2));
                const RunResult result = runTool({run.program, run.args, run.folder});
                lwtest::writeAll(kitsBig(), original);
                return result;
            }),
         "kits.big cannot be read: couldn't scan packfile 'kits.big'"},
        {"extraction reports success but leaves nothing", 5, on("/e", 1, [](const ToolRun&) { return exited(0); }),
         "kits.big holds no k5.big"},
        {"picture collection cut short", 5,
         on("/e", 2,
            [&](const ToolRun& run) {
                lwtest::writeAll(run.folder + "/k5.fsh", cutShort);
                return exited(0);
            }),
         "k5.fsh is too short for its kit pictures"},
        {"stale 0000.bmp and no new one", 5, on("-ebmp", 1, [](const ToolRun&) { return exited(0); }),
         "nardex could not write kit picture 1 as a bitmap"},
        {"nardex -r fails", 5, on("-r", 3, [](const ToolRun&) { return exited(1); }),
         "nardex could not put kit picture 3 into kit.fsh"},
        {"rebuilt kit.fsh lost the pictures to put back", 5,
         on("-r", 3,
            [](const ToolRun& run) {
                RunResult result = runTool({run.program, run.args, run.folder});
                QFile(run.folder + "/kit.fsh").resize(1000);
                return result;
            }),
         "kit picture 1 could not be put back into kit.fsh as the team had it"},
        {"nardex -p fails", 5, on("-p", 1, [](const ToolRun&) { return exited(1); }),
         "nardex could not update k5.big with k5.fsh"},
        {"nardex1 /i fails", 5, on("/i", 1, [](const ToolRun&) { return exited(1); }),
         "nardex1 could not put k5.big back into kits.big"},
        {"nardex1 /i does not start", 5,
         on("/i", 1,
            [&](const ToolRun& run) {
                QFile::remove(folder.file("nardex1"));
                return runTool({run.program, run.args, run.folder});
            }),
         "nardex1 could not put k5.big back into kits.big (nardex1 could not be started"},
    };
    for (const Case& c : cases) {
        lwtest::writeAll(kitsBig(), original);
        QFile::link(QStringLiteral(NARDEX1_EXE), folder.file("nardex1"));
        // Left by an earlier run: must not stand in for a bitmap nardex did not write.
        lwtest::writeAll(minikitWorkFolder() + "/0000.bmp", readAll(red));
        Recorder recorder;
        recorder.instead = c.instead;
        const MinikitOutcome outcome = import(c.team, 1, recorder, red);
        EXPECT_FALSE(outcome.imported) << c.what;
        EXPECT_EQ(outcome.icon, MsgIcon::Critical) << c.what;
        EXPECT_TRUE(outcome.message.contains(QLatin1String(c.step))) << c.what << ": " << outcome.message.toStdString();
        EXPECT_TRUE(outcome.message.endsWith("kits.big was not changed.")) << c.what;
        EXPECT_TRUE(readAll(kitsBig()) == original) << c.what;
        EXPECT_EQ(leftovers(), QStringList()) << c.what;
    }
}

// A tool that fails says why in its last line; the message names the step, then that reason.
TEST_F(MinikitImport, AFailedToolRunSaysTheToolsReason) {
    struct Case {
        const char* what;
        std::function<std::optional<RunResult>(const ToolRun&)> instead;
        QString step;   // the failed step as the message names it
        QString reason; // the tool's own words after it
    };
    const QString banner = QStringLiteral("***********\nFatal Error\n***********\n-- ");
    const QString lockText =
        QStringLiteral("couldn't change 'kits.big': another program's change in its folder went on for more than 30 s");
    const std::vector<Case> cases = {
        {"putting the pack back on a full disk, the real tool", lwtest::diskFullUnder("/i", 64 * 1024),
         "nardex1 could not put k5.big back into kits.big (nardex1 ended with status 1)",
         "write error while writing to packfile"},
        {"putting the pack back: another program's change went on",
         lwtest::failingWith("/i", 1, "nardex1: " + lockText + "\n"),
         "nardex1 could not put k5.big back into kits.big (nardex1 ended with status 1)", lockText},
        {"a picture into kit.fsh", lwtest::failingWith("-r", 1, banner + "couldn't open 'camiseta1.bmp'\n"),
         "nardex could not put kit picture 1 into kit.fsh (nardex ended with status 1)",
         "couldn't open 'camiseta1.bmp'"},
        {"the team's pack: disk full",
         lwtest::failingWith("-p", 1, "k5.fsh\n" + banner + "write error while writing to packfile (disk full?)\n"),
         "nardex could not update k5.big with k5.fsh (nardex ended with status 1)",
         "write error while writing to packfile (disk full?)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        lwtest::writeAll(kitsBig(), original);
        Recorder recorder;
        recorder.instead = c.instead;
        const MinikitOutcome outcome = import(5, 1, recorder, red);
        EXPECT_FALSE(outcome.imported);
        EXPECT_TRUE(outcome.message.startsWith("The minikit was not imported: " + c.step + ": " + c.reason))
            << outcome.message.toStdString();
        EXPECT_TRUE(outcome.message.endsWith(".\nkits.big was not changed.")) << outcome.message.toStdString();
        EXPECT_TRUE(readAll(kitsBig()) == original);
        EXPECT_EQ(leftovers(), QStringList());
    }
}

TEST_F(MinikitImport, EndProgramDuringARunStopsTheImportThere) {
    Recorder recorder;
    recorder.instead = [](const ToolRun& run) -> std::optional<RunResult> {
        if (run.args.value(0) != QLatin1String("-r")) return std::nullopt;
        RunResult result = runTool({run.program, run.args, run.folder});
        result.quitting = true;
        return result;
    };
    const MinikitOutcome outcome = import(5, 0, recorder, red);
    EXPECT_TRUE(outcome.quitting);
    EXPECT_FALSE(outcome.imported);
    EXPECT_TRUE(outcome.message.isEmpty());
    EXPECT_EQ(recorder.runs.size(), 6); // two extractions, three bitmaps, the first "-r"
    EXPECT_TRUE(readAll(kitsBig()) == original);
}

} // namespace

// A write the import makes itself (the bitmap's copy, the one-time backup) that fails stops it
// before kits.big is touched, and says why.
TEST_F(MinikitImport, AFailedWriteStopsItBeforeKitsBig) {
    struct Case {
        const char* what;
        std::function<void(lwtest::SaveFaults&)> faults;
        const char* message; // its start
        int runs;
        QString says = {}; // a later part of the message
    };
    const std::vector<Case> cases = {
        {"the bitmap's copy: disk full",
         [this](lwtest::SaveFaults& f) { f.writeFolder = minikits(QString()).chopped(1).toStdString(); },
         "The minikit was not imported: ", 0},
        {"the backup's rename refused",
         [](lwtest::SaveFaults& f) {
             f.renames = {lwtest::SaveFaults::RenameFault{"/kits.big.bak", {}, 0}};
         },
         "The minikit was not imported: kits.big could not be backed up: ", 9},
        {"the template's copy: disk full",
         [](lwtest::SaveFaults& f) { f.writeFolder = minikitWorkFolder().toStdString(); },
         "The minikit was not imported: couldn't copy '", 0,
         "' to '" + minikitWorkFolder() + "/kit.fsh': No space left on device"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(minikitBackupFile());
        QFile::remove(minikits("camiseta.bmp"));
        lwtest::SaveFaults faults;
        c.faults(faults);
        Recorder recorder;
        MinikitOutcome outcome;
        {
            const durable::ScopedFileLayer layer(faults);
            outcome = import(5, 1, recorder, red);
        }
        EXPECT_FALSE(outcome.imported);
        EXPECT_TRUE(outcome.message.startsWith(QLatin1String(c.message))) << outcome.message.toStdString();
        EXPECT_TRUE(outcome.message.contains(c.says)) << outcome.message.toStdString();
        EXPECT_TRUE(outcome.message.endsWith(QLatin1String(".\nkits.big was not changed.")));
        EXPECT_EQ(outcome.icon, MsgIcon::Critical);
        EXPECT_EQ(recorder.runs.size(), c.runs);
        EXPECT_TRUE(readAll(kitsBig()) == original);
        EXPECT_FALSE(QFile::exists(minikitBackupFile()));
        EXPECT_EQ(leftovers(), QStringList());
    }
}

namespace {

// Notes which saves flush to disk: the files renamed into place after a flush of their new
// version, the files flushed and never renamed, and the folders flushed.
class FlushLog : public durable::FileLayer {
public:
    QStringList flushedTargets;
    QStringList flushedElsewhere;
    QStringList flushedFolders;

    int createTemp(std::string& pattern) override {
        const int fd = FileLayer::createTemp(pattern);
        if (fd >= 0) open_[fd] = absolute(pattern);
        return fd;
    }
    int fsync(int fd) override {
        if (const auto it = open_.find(fd); it != open_.end()) flushed_.insert(it->second);
        return FileLayer::fsync(fd);
    }
    int close(int fd) override {
        open_.erase(fd);
        return FileLayer::close(fd);
    }
    int rename(const std::string& from, const std::string& to) override {
        if (flushed_.erase(absolute(from)) > 0) flushedTargets.append(absolute(to));
        return FileLayer::rename(from, to);
    }
    int syncFolder(const std::string& folder) override {
        flushedFolders.append(QDir::cleanPath(absolute(folder)));
        return FileLayer::syncFolder(folder);
    }
    void done() {
        for (const QString& name : flushed_) flushedElsewhere.append(name);
    }

private:
    // The tools run in their working folder, with names relative to it.
    static QString absolute(const std::string& name) {
        return QFileInfo(QString::fromStdString(name)).absoluteFilePath();
    }
    std::map<int, QString> open_;
    std::set<QString> flushed_;
};

// Runs nardex and nardex1 in this process, in the command's folder and environment, so that the
// file layer sees their saves too.
RunResult runInProcess(const ToolCommand& command) {
    std::vector<std::string> words{command.program.toStdString()};
    for (const QString& arg : command.arguments) words.push_back(arg.toStdString());
    std::vector<QByteArray> names;
    for (const QString& entry : command.environment) {
        names.push_back(entry.section(QLatin1Char('='), 0, 0).toLocal8Bit());
        qputenv(names.back().constData(), entry.section(QLatin1Char('='), 1).toLocal8Bit());
    }
    const QString before = QDir::currentPath();
    QDir::setCurrent(command.workingFolder);
    int code = 1;
    try {
        code = command.program == QLatin1String("nardex1")
                   ? kittools::nardex1(std::vector<std::string>(words.begin() + 1, words.end()))
                   : nardex::runcommandline(words);
    } catch (const std::exception&) {}
    QDir::setCurrent(before);
    for (const QByteArray& name : names) qunsetenv(name.constData());
    return exited(code, command.program);
}

} // namespace

// Working files are scratch, whoever writes them: only kits.big's new version (and its folder)
// is flushed to disk.
TEST_F(MinikitImport, OnlyKitsBigIsFlushedToDisk) {
    // The first import keeps the game's kits.big (flushed, as a copy of the game's own) and takes
    // the bitmap; the second is the one each later import is.
    ASSERT_TRUE(importMinikit({5, 1, red}, runInProcess).imported);
    const QByteArray afterFirst = readAll(kitsBig());
    FlushLog flushes;
    MinikitOutcome outcome;
    {
        const durable::ScopedFileLayer layer(flushes);
        outcome = importMinikit({5, 0, red}, runInProcess);
    }
    flushes.done();
    EXPECT_TRUE(outcome.imported) << outcome.message.toStdString();
    EXPECT_NE(readAll(kitsBig()), afterFirst);
    EXPECT_EQ(flushes.flushedTargets, QStringList({kitsBig()}));
    EXPECT_EQ(flushes.flushedElsewhere, QStringList());
    EXPECT_EQ(flushes.flushedFolders, QStringList({minikitFolder()}));
    EXPECT_EQ(leftovers(), QStringList());
}
