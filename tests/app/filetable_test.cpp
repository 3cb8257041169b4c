// The fifa.fat patch and its start-up step.
#include "core/filetable.h"
#include "host/durablesave.h"

#include "apptesthelpers.h"

#include <gtest/gtest.h>

namespace {
using Bytes = std::vector<std::uint8_t>;

// Fills a table of size bytes with 0x11, which is in neither byte pattern, so a match can come
// only from the offsets given. Each offset gets 50 57 01, cut off at the end of the table: with
// size 51022 and offset 51020 only 50 and 57 are written.
Bytes tableWith(std::size_t size, const std::vector<std::size_t>& matches) {
    Bytes table(size, 0x11);
    for (std::size_t at : matches) {
        for (std::size_t i = 0; i < 3 && at + i < size; ++i) table[at + i] = std::uint8_t("\x50\x57\x01"[i]);
    }
    return table;
}

// The caller must keep at + 2 inside the table, since operator[] checks nothing.
bool patchedAt(const Bytes& table, std::size_t at) {
    return table[at] == 0x60 && table[at + 1] == 0x57 && table[at + 2] == 0x05;
}
} // namespace

TEST(FileTable, PatchesMatchingRecordsOnly) {
    struct Case {
        const char* what;
        std::size_t size;
        std::vector<std::size_t> matches;
        std::size_t changed;
        std::vector<std::size_t> patched;
    };
    // Records start at 51020 and are 20 bytes apart. Index 50000 counts from zero, so 50001
    // records are examined; the last two cases sit on either side of that limit.
    const std::size_t last = 51020 + 50000 * 20; // 1051020
    const std::vector<Case> cases = {
        {"first and second record", 51100, {51020, 51040}, 2, {51020, 51040}},
        {"before the first record", 51100, {51000}, 0, {}},
        {"misaligned", 51100, {51021, 51030}, 0, {}},
        {"runs past the end", 51022, {51020}, 0, {}},
        {"just fits at the end", 51023, {51020}, 1, {51020}},
        {"exactly 51020 bytes", 51020, {}, 0, {}},
        {"last record examined", last + 40, {last}, 1, {last}},
        {"beyond the record limit", last + 40, {last + 20}, 0, {}},
    };
    for (const Case& c : cases) {
        Bytes table = tableWith(c.size, c.matches);
        const Bytes original = table;
        EXPECT_EQ(lw::patchFileTable(table), c.changed) << c.what;
        Bytes expected = original;
        // Only the first and third bytes change, 50 to 60 and 01 to 05, while 57 stays. Comparing
        // whole tables also catches a write anywhere else.
        for (std::size_t at : c.patched) {
            expected[at] = 0x60;
            expected[at + 2] = 0x05;
        }
        EXPECT_EQ(table, expected) << c.what;
        for (std::size_t at : c.patched) EXPECT_TRUE(patchedAt(table, at)) << c.what;
    }
    // Already patched: nothing matches again.
    Bytes table = tableWith(51100, {51020});
    lw::patchFileTable(table);
    EXPECT_EQ(lw::patchFileTable(table), 0u);
}

TEST(FileTable, StartUpBacksUpOnceAndWritesOnlyChanges) {
    lwtest::ProgramFolderFixture folder;
    // 51060 is the start of the third record: 51020 + 2 * 20.
    const Bytes table = tableWith(51100, {51060});
    const QByteArray original(reinterpret_cast<const char*>(table.data()), qsizetype(table.size()));
    ASSERT_TRUE(lwtest::writeAll(folder.file(QStringLiteral("fifa.fat")), original));
    ASSERT_TRUE(QDir(folder.program()).mkdir(QStringLiteral("CMN")));

    EXPECT_EQ(lw::patchGameFileTable(folder.program(), durable::changeLockWait()).value(),
              lw::FileTableResult::Patched);
    const QByteArray patched = lwtest::readAll(folder.file(QStringLiteral("fifa.fat")));
    EXPECT_EQ(patched.size(), original.size());
    EXPECT_EQ(patched.mid(51060, 3), QByteArray("\x60\x57\x05", 3));
    // The second run finds 60 57 05 and must neither write the table nor renew the backup, which
    // would then hold patched bytes instead of the original.
    EXPECT_EQ(lw::patchGameFileTable(folder.program(), durable::changeLockWait()).value(),
              lw::FileTableResult::Unchanged);
    EXPECT_EQ(lwtest::readAll(folder.file(QStringLiteral("fifa.fat"))), patched);
    // The backup went into the existing folder whatever its case, and holds the original.
    EXPECT_EQ(lwtest::readAll(folder.file(QStringLiteral("CMN/fifa.fat.bak"))), original);
    // Only plain files are listed, so the CMN folder does not count, but a temporary left by the
    // save would.
    EXPECT_EQ(QDir(folder.program()).entryList(QDir::Files), QStringList{QStringLiteral("fifa.fat")});
}

TEST(FileTable, MissingTableCreatesNothing) {
    lwtest::ProgramFolderFixture folder;
    EXPECT_EQ(lw::patchGameFileTable(folder.program(), durable::changeLockWait()).value(),
              lw::FileTableResult::Missing);
    // Folders are listed too, so a backup folder made before the table was found missing would
    // fail here.
    EXPECT_TRUE(QDir(folder.program()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}
