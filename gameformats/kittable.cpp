// Adding a kit record to the game database's kit table.
#include "gameformats/kittable.h"

#include "gameformats/fifadb.h"

#include <utility>

namespace lw {

namespace {

using kittools::FifaDbHeader;
using kittools::KitRecord;
using kittools::KitTableHeader;
using Bytes = std::vector<std::uint8_t>;

// Writes the record's fields over the bytes at `at`, which must hold the whole record.
template <class Record>
void overwrite(Bytes& bytes, std::size_t at, const Record& record) {
    nardex::ByteWriter out(bytes, at);
    record.write(out);
}

KitTableChange refuse(std::string why) {
    KitTableChange change;
    change.error = std::move(why);
    return change;
}

std::string number(std::uint64_t n) {
    return std::to_string(n);
}

} // namespace

// Works in two phases: it checks extents and count and scans the records, then builds the new file
// in fresh buffers. The input is only read, so a refusal or an existing record leaves nothing half
// written.
KitTableChange insertKitRecord(std::span<const std::uint8_t> database, std::span<const std::uint8_t> templateRecord,
                               int teamId, std::uint8_t kitCode) {
    constexpr std::size_t recordSize = KitRecord::size;
    constexpr std::size_t firstRecordAt = KitTableHeader::size;
    const std::size_t length = database.size();
    if (length < FifaDbHeader::size)
        return refuse("fifa.db is too short for its header (" + number(length) + " bytes)");
    if (templateRecord.size() < recordSize)
        return refuse("adkit.dat is shorter than one kit record (" + number(templateRecord.size()) + " bytes)");
    if (teamId < 0 || std::uint32_t(teamId) > KitTableHeader::maxcount)
        return refuse("team id " + std::to_string(teamId) + " does not fit a kit record");
    const std::uint32_t team = std::uint32_t(teamId);

    const nardex::ByteReader bytes(database);
    const FifaDbHeader header = FifaDbHeader::read(bytes);
    const std::size_t table = header.kittable;
    const std::size_t next = header.nexttable;
    // No table may start inside the header: a record written there would overwrite the offsets.
    if (table < FifaDbHeader::size)
        return refuse("fifa.db's kit table (offset " + number(table) + ") starts inside its " +
                      number(FifaDbHeader::size) + "-byte header");
    if (next < FifaDbHeader::size)
        return refuse("fifa.db's next table (offset " + number(next) + ") starts inside its " +
                      number(FifaDbHeader::size) + "-byte header");
    // The order of the two offsets tells where the kit table ends: if it lies behind the next
    // table it runs to the end of the file, otherwise up to that table. Equal offsets give an
    // empty extent, which the check below refuses.
    const bool lastTable = table > next;
    const std::size_t tableEnd = lastTable ? length : next;
    if (tableEnd > length || table + firstRecordAt > tableEnd)
        return refuse("fifa.db's kit table (offset " + number(table) + " to " + number(tableEnd) +
                      ") does not lie inside its " + number(length) + " bytes");
    const std::uint32_t count = KitTableHeader::read(bytes.from(table)).count;
    // This bound keeps the record reads in the loop below inside the table. The product is taken
    // in std::size_t so that a large count is not cut to 32 bits.
    if (table + firstRecordAt + std::size_t(count) * recordSize > tableEnd)
        return refuse("fifa.db's kit table announces " + number(count) + " records but holds room for " +
                      number((tableEnd - table - firstRecordAt) / recordSize));

    const auto recordAt = [&](std::uint32_t i) { return table + firstRecordAt + std::size_t(i) * recordSize; };
    bool found = false;
    bool placed = false;
    std::size_t insertAt = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::size_t at = recordAt(i);
        const KitRecord record = KitRecord::read(bytes.from(at));
        // The scan covers the whole table even after a place is found, because a later record of
        // the team may already have this code.
        if (record.team != team) continue;
        if (record.code == kitCode) {
            KitTableChange change;
            change.outcome = KitRecordOutcome::Exists;
            return change;
        }
        found = true;
        // Until a greater code turns up, the place moves behind each record of the team. With
        // codes 0, 1 and 3 and a new code 2, it moves behind 0, then behind 1, and is fixed at the
        // start of 3.
        if (!placed) {
            if (kitCode < record.code) {
                insertAt = at;
                placed = true;
            } else {
                insertAt = at + recordSize;
            }
        }
    }
    if (!found) return refuse("fifa.db holds no kit record of team " + number(team));
    if (count >= KitTableHeader::maxcount) return refuse("fifa.db's kit table is full (" + number(count) + " records)");
    // Only a moved table needs this limit, as the file's old length becomes its offset in the
    // header.
    if (!lastTable && length > FifaDbHeader::maxoffset)
        return refuse("fifa.db is too long (" + number(length) + " bytes) to take its kit table at the end");
    // The moved table starts at the old end of file; were that the next table's offset too, the
    // header would announce an empty kit table.
    if (!lastTable && next == length)
        return refuse("fifa.db's next table starts at its end (offset " + number(next) +
                      "), where the moved kit table would read as empty");

    Bytes record(templateRecord.begin(), templateRecord.begin() + recordSize);
    // Only team and code are replaced; the other bytes of the new record stay those of the
    // template.
    overwrite(record, 0, KitRecord{team, kitCode});

    Bytes newTable(database.begin() + std::ptrdiff_t(table), database.begin() + std::ptrdiff_t(tableEnd));
    // The insert position counts from the start of the file, but the copy begins at the table,
    // hence the subtraction.
    newTable.insert(newTable.begin() + std::ptrdiff_t(insertAt - table), record.begin(), record.end());
    overwrite(newTable, 0, KitTableHeader{count + 1});

    KitTableChange change;
    change.outcome = KitRecordOutcome::Added;
    if (lastTable) {
        change.database.assign(database.begin(), database.begin() + std::ptrdiff_t(table));
        change.database.insert(change.database.end(), newTable.begin(), newTable.end());
    } else {
        // The old table's bytes stay in the file and only the header's offset leaves them. With a
        // length of 1000 and the next table at 500, the kit table now starts at 1000, so a later
        // call takes it for the last table and grows it in place.
        change.database.assign(database.begin(), database.end());
        change.database.insert(change.database.end(), newTable.begin(), newTable.end());
        overwrite(change.database, 0, FifaDbHeader{std::uint32_t(length), header.nexttable});
        change.movedTable = std::move(newTable);
    }
    return change;
}

} // namespace lw
