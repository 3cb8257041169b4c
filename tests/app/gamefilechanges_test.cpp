// The main program's changes of game files while another program (a tool, a second copy of the
// program) changes the same file: the change waits for the other one and is made on its result,
// so both land; a file kept locked past the wait is left as it was and the reason given.
#include "core/filetable.h"
#include "core/folders.h"
#include "core/kitrecordfiles.h"
#include "core/rendererscripts.h"
#include "core/teamlist.h"
#include "host/durablesave.h"

#include "apptesthelpers.h"
#include "kitdatabase.h"
#include "otherwriter.h"

#include <gtest/gtest.h>

#include <QDir>

#include <functional>

using namespace lwtest;

namespace {

QByteArray tableWith(const std::vector<int>& matches) {
    QByteArray table(51100, '\x11');
    for (int at : matches) table.replace(at, 3, QByteArray("\x50\x57\x01", 3));
    return table;
}

struct Change {
    const char* what;
    QString file;                    // relative to the program folder
    QByteArray before;               // as the change finds it
    QByteArray other;                // what the other program puts in its place meanwhile
    std::function<QString()> change; // empty on success
    QByteArray after;                // both changes
};

std::vector<Change> changes() {
    const QByteArray db = database({{5, 0}}, true);
    const QByteArray withAway = database({{5, 0}, {5, 1}}, true);
    const QByteArray script(5077, '\x21');
    QByteArray otherScript = script;
    otherScript[0] = 'X';
    QByteArray bothScript = otherScript;
    for (qint64 at : lw::rendererscript::viewOffsets) bothScript[at] = char(159);
    QByteArray bothTables = tableWith({51060, 51080});
    for (int at : {51060, 51080}) bothTables.replace(at, 3, QByteArray("\x60\x57\x05", 3));
    return {
        {"teams.ini", QStringLiteral("teams.ini"), "\"Alpha\",1\r\n", "\"Alpha\",1\r\n\"Beta\",2\r\n",
         [] { return lw::errorText(lw::addTeam(QStringLiteral("Gamma"), QStringLiteral("3"))); },
         "\"Alpha\",1\r\n\"Beta\",2\r\n\"Gamma\",3\r\n"},
        {"fifa.fat", QStringLiteral("fifa.fat"), tableWith({51060}), tableWith({51060, 51080}),
         [] {
             const auto patched = lw::patchGameFileTable(lw::programFolder(), durable::changeLockWait());
             return patched && *patched == lw::FileTableResult::Patched ? QString() : QStringLiteral("failed");
         },
         bothTables},
        {"renderer script", QStringLiteral("cmn/be/drcscr.bin"), script, otherScript,
         [] {
             return lw::errorText(lw::rendererscript::patchScriptFile(
                 lw::programFolder() + QStringLiteral("/cmn/be/drcscr.bin"), lw::rendererscript::viewOffsets, 159));
         },
         bothScript},
        {"fifa.db", QStringLiteral("cmn/fifa.db"), db, withAway,
         [] {
             lw::PreparedKitRecord record = lw::prepareKitRecord(5, lw::KitType::Third);
             if (record.change.outcome != lw::KitRecordChange::Outcome::Added) return record.change.error;
             return lw::errorText(lw::saveKitRecord(std::move(record)));
         },
         lw::AddKitRecord(withAway, adkit(), 5, lw::KitType::Third).database},
    };
}

// The file as the change finds it, in its folder, and the template record of the fifa.db row.
void layOut(const ProgramFolderFixture& folder, const Change& c) {
    QDir(folder.program()).mkpath(QStringLiteral("cmn/be"));
    ASSERT_TRUE(writeAll(folder.file(c.file), c.before));
    ASSERT_TRUE(writeAll(folder.file(QStringLiteral("adkit.dat")), adkit()));
}

} // namespace

TEST(GameFileChanges, AChangeWaitsForAnotherProgramsChangeAndBothLand) {
    for (const Change& c : changes()) {
        SCOPED_TRACE(c.what);
        ProgramFolderFixture folder;
        layOut(folder, c);
        nardex::test::OtherWriter other(folder.file(c.file).toStdString(), c.other.toStdString(),
                                        std::chrono::milliseconds(300));
        ASSERT_TRUE(other.locked());
        EXPECT_EQ(c.change(), QString());
        EXPECT_TRUE(other.wait());
        EXPECT_EQ(readAll(folder.file(c.file)), c.after);
    }
}

TEST(GameFileChanges, AFileLockedPastTheWaitIsLeftAsItWas) {
    const auto saved = durable::changeLockWait();
    durable::setChangeLockWait(std::chrono::milliseconds(200));
    for (const Change& c : changes()) {
        SCOPED_TRACE(c.what);
        ProgramFolderFixture folder;
        layOut(folder, c);
        nardex::test::OtherWriter other(folder.file(c.file).toStdString(), std::nullopt, std::chrono::minutes(1));
        ASSERT_TRUE(other.locked());
        const QString why = c.change();
        EXPECT_FALSE(why.isEmpty());
        EXPECT_EQ(readAll(folder.file(c.file)), c.before);
    }
    durable::setChangeLockWait(saved);
}
