// Adding a kit record to the game database, on small synthetic databases in both table layouts.
#include "core/kitrecord.h"

#include "kitdatabase.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace lw;
using namespace lwtest;

// Runs AddKitRecord on databases built in memory and checks the outcome, the returned bytes and
// the order of the records. The header holds the kit table's offset in three bytes at 44 and the
// next table's at 48. The table opens with 8 bytes, the record count in the first two, and its
// 32-byte records follow. A table that is last in the file grows where it is; one with another
// table behind it is copied to the end and the header is pointed there. Duplicates and malformed
// input must return no database.
TEST(KitRecord, TheRecordGoesBeforeTheTeamsFirstGreaterCode) {
    struct Case {
        const char* what;
        Records before;
        int team;
        KitType type;
        Records after;
    };
    const std::vector<Case> cases = {
        {"third after codes 0 1 2",
         {{5, 0}, {5, 1}, {5, 2}, {6, 0}},
         5,
         KitType::Third,
         {{5, 0}, {5, 1}, {5, 2}, {5, 3}, {6, 0}}},
        {"goalkeeper before code 3",
         {{5, 0}, {5, 1}, {5, 3}},
         5,
         KitType::Goalkeeper,
         {{5, 0}, {5, 1}, {5, 2}, {5, 3}}},
        {"first record of the table moves up", {{5, 3}, {6, 0}}, 5, KitType::Away, {{5, 1}, {5, 3}, {6, 0}}},
        {"other teams passed over",
         {{5, 0}, {6, 0}, {5, 3}, {7, 0}},
         5,
         KitType::Training,
         {{5, 0}, {6, 0}, {5, 3}, {5, 6}, {7, 0}}},
        {"before the first greater, past others",
         {{5, 0}, {6, 9}, {5, 3}},
         5,
         KitType::Goalkeeper,
         {{5, 0}, {6, 9}, {5, 2}, {5, 3}}},
        {"home kit gets code 0", {{9, 1}}, 9, KitType::Home, {{9, 0}, {9, 1}}},
    };
    // The two layouts take different paths, growing in place or moving, and have to give the same
    // record order.
    for (bool lastTable : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (lastTable ? " (last table)" : " (inner table)"));
            const QByteArray db = database(c.before, lastTable);
            const KitRecordChange change = AddKitRecord(db, adkit(), c.team, c.type);
            ASSERT_EQ(change.outcome, KitRecordChange::Outcome::Added) << change.error.toStdString();
            EXPECT_EQ(recordsOf(change.database, lastTable), c.after);
            // Bytes other than the team id and the code are the template's.
            const qint64 table = get(change.database, 44, 3);
            for (quint32 i = 0; i < c.after.size(); ++i) {
                const QByteArray record = change.database.mid(table + 8 + 32 * i, 32);
                // Just the inserted record is compared with the template. Its pair of team and
                // code is unique, because none of the starting tables holds it.
                if (c.after[i] != std::pair(c.team, KitCode(c.type))) continue;
                EXPECT_EQ(record.mid(2, 2), adkit().mid(2, 2));
                // Byte 4, left out between the two ranges, is the kit code; bytes 0 and 1 are the
                // team id.
                EXPECT_EQ(record.mid(5), adkit().mid(5, 27));
            }
        }
    }
}

TEST(KitRecord, LastTableGrowsInPlace) {
    const QByteArray db = database({{5, 0}, {5, 1}}, true);
    const KitRecordChange change = AddKitRecord(db, adkit(), 5, KitType::Third);
    ASSERT_EQ(change.outcome, KitRecordChange::Outcome::Added);
    EXPECT_EQ(change.database.size(), db.size() + 32);
    // These 176 bytes reach to the end of the two old records. Code 3 sorts after 0 and 1, so
    // neither record shifts and the one difference is the count going from 2 to 3.
    EXPECT_EQ(change.database.left(104 + 8 + 64), db.left(104 + 8 + 64).replace(104, 1, "\x03"));
    EXPECT_TRUE(change.movedTable.isEmpty());
}

TEST(KitRecord, InnerTableMovesToTheEnd) {
    const QByteArray db = database({{5, 0}, {5, 1}}, false);
    const KitRecordChange change = AddKitRecord(db, adkit(), 5, KitType::Training);
    ASSERT_EQ(change.outcome, KitRecordChange::Outcome::Added);
    const qint64 oldTableLength = 8 + 2 * 32;
    // The old table stays behind, so the file grows by a whole new copy: 72 bytes for the old
    // table and 32 for the new record.
    ASSERT_EQ(change.database.size(), db.size() + oldTableLength + 32);
    EXPECT_EQ(get(change.database, 44, 3), quint32(db.size()));
    // Offsets are three bytes wide; writing four at 44 would destroy this neighbour.
    EXPECT_EQ(change.database[47], '\x77');
    EXPECT_EQ(get(change.database, 48, 3), get(db, 48, 3));
    EXPECT_EQ(change.database.mid(51, db.size() - 51), db.mid(51));
    EXPECT_EQ(change.movedTable, change.database.mid(db.size()));
    EXPECT_EQ(recordsOf(change.database, true), (Records{{5, 0}, {5, 1}, {5, 6}}));

    // The moved table is now last: the next record grows it in place.
    const KitRecordChange second = AddKitRecord(change.database, adkit(), 5, KitType::Goalkeeper);
    ASSERT_EQ(second.outcome, KitRecordChange::Outcome::Added);
    EXPECT_EQ(second.database.size(), change.database.size() + 32);
    EXPECT_TRUE(second.movedTable.isEmpty());
}

// 255 fills the low count byte, so one more must give 0x0100. Team 5 needs a record of its own
// here, since a team without any is refused.
TEST(KitRecord, CountCarriesIntoItsHighByte) {
    Records records(255, {8, 0});
    records.back() = {5, 0};
    const KitRecordChange change = AddKitRecord(database(records, true), adkit(), 5, KitType::Away);
    ASSERT_EQ(change.outcome, KitRecordChange::Outcome::Added);
    EXPECT_EQ(get(change.database, 104, 2), 256u);
}

TEST(KitRecord, AnExistingKitOfAnyTypeIsNotAddedAgain) {
    const Records records = {{5, 0}, {5, 1}, {5, 2}, {5, 3}, {5, 6}};
    for (KitType type : {KitType::Home, KitType::Away, KitType::Third, KitType::Training, KitType::Goalkeeper}) {
        const KitRecordChange change = AddKitRecord(database(records, false), adkit(), 5, type);
        EXPECT_EQ(change.outcome, KitRecordChange::Outcome::Exists) << int(type);
        EXPECT_TRUE(change.database.isEmpty());
    }
}

TEST(KitRecord, BadInputIsRefused) {
    const QByteArray good = database({{5, 0}}, true);
    QByteArray tableBeyondEnd = good;
    put(tableBeyondEnd, 44, quint32(good.size() - 4), 3);
    QByteArray countTooLarge = good;
    put(countTooLarge, 104, 2, 2);
    QByteArray emptyTable = database({{5, 0}}, false);
    put(emptyTable, 48, get(emptyTable, 44, 3), 3);
    QByteArray nextInsideTable = database({{5, 0}, {5, 1}}, false);
    // 144 is where the second record starts, while the two records run to 176.
    put(nextInsideTable, 48, 104 + 8 + 32, 3);
    QByteArray nextBeyondEnd = database({{5, 0}}, false);
    put(nextBeyondEnd, 48, quint32(nextBeyondEnd.size() + 1), 3);
    const QByteArray nextAtTheEnd = database({{5, 0}}, false).chopped(24); // the kit table moved there reads as empty
    // A kit table at 8, the last table, with a record of team 5: the header's offsets lie inside
    // its first record.
    QByteArray tableInHeader(8 + 8 + 32 + 40, '\x5A');
    put(tableInHeader, 8, 1, 2);
    put(tableInHeader, 16, 5, 2);
    // The record starts at 16, so this is its code byte. With code 0 there, the Training record
    // would go in at 48, on top of the next table's offset.
    tableInHeader[20] = 0;
    put(tableInHeader, 44, 8, 3);
    put(tableInHeader, 48, 0, 3);
    // The same table followed by another one after the header.
    QByteArray innerTableInHeader = tableInHeader;
    put(innerTableInHeader, 48, 8 + 8 + 32, 3);
    QByteArray nextInHeader = good;
    put(nextInHeader, 48, 50, 3);
    // 65535 is the largest two-byte count; one more would wrap to 0.
    Records full(0xFFFF, {8, 0});
    full.back() = {5, 0};
    QByteArray tooLongToMove = database({{5, 0}}, false);
    // Padded to 0x1000000 bytes, the file would put the moved table one past 0xFFFFFF, the highest
    // offset three bytes can hold.
    tooLongToMove += QByteArray(0x1000000 - tooLongToMove.size(), '\0');

    struct Case {
        const char* what;
        QByteArray db;
        QByteArray templ;
        int team;
    };
    // Cutting 0x10005 to 16 bits would give team 5, which does exist, so the id must be checked
    // before it is narrowed.
    const std::vector<Case> cases = {
        {"team absent", good, adkit(), 6},
        {"file shorter than the header", good.left(50), adkit(), 5},
        {"template shorter than a record", good, adkit().left(31), 5},
        {"table beyond the end", tableBeyondEnd, adkit(), 5},
        {"count beyond the table", countTooLarge, adkit(), 5},
        {"next table offset equal to the table's", emptyTable, adkit(), 5},
        {"next table inside the records", nextInsideTable, adkit(), 5},
        {"next table beyond the end", nextBeyondEnd, adkit(), 5},
        {"next table at the end", nextAtTheEnd, adkit(), 5},
        {"last kit table inside the header", tableInHeader, adkit(), 5},
        {"kit table inside the header, another after it", innerTableInHeader, adkit(), 5},
        {"next table inside the header", nextInHeader, adkit(), 5},
        {"team id beyond 16 bits", good, adkit(), 0x10005},
        {"count at its 16-bit limit", database(full, true), adkit(), 5},
        {"moved table offset beyond 24 bits", tooLongToMove, adkit(), 5},
    };
    for (const Case& c : cases) {
        // Code 6 is in none of these tables, so no row can end as Exists instead of Refused.
        const KitRecordChange change = AddKitRecord(c.db, c.templ, c.team, KitType::Training);
        EXPECT_EQ(change.outcome, KitRecordChange::Outcome::Refused) << c.what;
        EXPECT_FALSE(change.error.isEmpty()) << c.what;
        EXPECT_TRUE(change.database.isEmpty()) << c.what;
    }
}
