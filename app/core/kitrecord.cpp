// Adding a kit record to the game database.
#include "core/kitrecord.h"

#include "fifadb.h"

#include <vector>

namespace lw {

namespace {

using kittools::FifaDbHeader;
using kittools::KitRecord;
using kittools::KitTableHeader;

nardex::ByteReader bytesOf(const QByteArray& b, qint64 at = 0) {
    return nardex::ByteReader(reinterpret_cast<const std::uint8_t*>(b.constData()), std::size_t(b.size()))
        .from(std::size_t(at));
}

// Writes the record's fields over the bytes at `at`, which must hold the whole record.
template <class Record>
void overwrite(QByteArray& b, qint64 at, const Record& record) {
    std::vector<std::uint8_t> bytes(b.begin() + at, b.begin() + at + qint64(Record::size));
    nardex::ByteWriter out(bytes, 0);
    record.write(out);
    b.replace(at, qint64(Record::size), QByteArray(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size())));
}

KitRecordChange refuse(const QString& why) {
    KitRecordChange change;
    change.error = why;
    return change;
}

} // namespace

KitRecordChange AddKitRecord(const QByteArray& database, const QByteArray& templateRecord, int teamId,
                             KitType kitType) {
    constexpr qint64 recordSize = qint64(KitRecord::size);
    constexpr qint64 firstRecordAt = qint64(KitTableHeader::size);
    const qint64 length = database.size();
    if (length < qint64(FifaDbHeader::size))
        return refuse(QStringLiteral("fifa.db is too short for its header (%1 bytes)").arg(length));
    if (templateRecord.size() < recordSize)
        return refuse(QStringLiteral("adkit.dat is shorter than one kit record (%1 bytes)").arg(templateRecord.size()));
    if (teamId < 0 || quint32(teamId) > KitTableHeader::maxcount)
        return refuse(QStringLiteral("team id %1 does not fit a kit record").arg(teamId));

    const FifaDbHeader header = FifaDbHeader::read(bytesOf(database));
    const qint64 table = header.kittable;
    const qint64 next = header.nexttable;
    const bool lastTable = table > next;
    const qint64 tableEnd = lastTable ? length : next;
    if (tableEnd > length || table + firstRecordAt > tableEnd)
        return refuse(QStringLiteral("fifa.db's kit table (offset %1 to %2) does not lie inside its %3 bytes")
                          .arg(table)
                          .arg(tableEnd)
                          .arg(length));
    const quint32 count = KitTableHeader::read(bytesOf(database, table)).count;
    if (table + firstRecordAt + qint64(count) * recordSize > tableEnd)
        return refuse(QStringLiteral("fifa.db's kit table announces %1 records but holds room for %2")
                          .arg(count)
                          .arg((tableEnd - table - firstRecordAt) / recordSize));

    const quint32 code = quint32(KitCode(kitType));
    const auto recordAt = [&](quint32 i) { return table + firstRecordAt + qint64(i) * recordSize; };
    qint64 insertAt = -1;
    bool placed = false;
    for (quint32 i = 0; i < count; ++i) {
        const qint64 at = recordAt(i);
        const KitRecord found = KitRecord::read(bytesOf(database, at));
        if (found.team != quint32(teamId)) continue;
        const quint32 existing = found.code;
        if (existing == code) {
            KitRecordChange change;
            change.outcome = KitRecordChange::Outcome::Exists;
            return change;
        }
        if (!placed) {
            if (code < existing) {
                insertAt = at;
                placed = true;
            } else {
                insertAt = at + recordSize;
            }
        }
    }
    if (insertAt < 0) return refuse(QStringLiteral("fifa.db holds no kit record of team %1").arg(teamId));
    if (count >= KitTableHeader::maxcount)
        return refuse(QStringLiteral("fifa.db's kit table is full (%1 records)").arg(count));
    if (!lastTable && length > qint64(FifaDbHeader::maxoffset))
        return refuse(QStringLiteral("fifa.db is too long (%1 bytes) to take its kit table at the end").arg(length));

    QByteArray record = templateRecord.left(recordSize);
    overwrite(record, 0, KitRecord{quint32(teamId), code});

    QByteArray newTable = database.mid(table, tableEnd - table);
    newTable.insert(insertAt - table, record);
    overwrite(newTable, 0, KitTableHeader{count + 1});

    KitRecordChange change;
    change.outcome = KitRecordChange::Outcome::Added;
    if (lastTable) {
        change.database = database.left(table) + newTable;
    } else {
        change.database = database + newTable;
        overwrite(change.database, 0, FifaDbHeader{quint32(length), header.nexttable});
        change.movedTable = newTable;
    }
    return change;
}

} // namespace lw
