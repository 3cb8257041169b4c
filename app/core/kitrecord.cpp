// Adding a kit record to the game database.
#include "core/kitrecord.h"

namespace lw {

namespace {

quint32 get16(const QByteArray& b, qint64 at) {
    return quint8(b[at]) | quint32(quint8(b[at + 1])) << 8;
}

quint32 get24(const QByteArray& b, qint64 at) {
    return get16(b, at) | quint32(quint8(b[at + 2])) << 16;
}

void put16(QByteArray& b, qint64 at, quint32 v) {
    b[at] = char(v & 0xFF);
    b[at + 1] = char((v >> 8) & 0xFF);
}

void put24(QByteArray& b, qint64 at, quint32 v) {
    put16(b, at, v);
    b[at + 2] = char((v >> 16) & 0xFF);
}

KitRecordChange refuse(const QString& why) {
    KitRecordChange change;
    change.error = why;
    return change;
}

} // namespace

KitRecordChange AddKitRecord(const QByteArray& database, const QByteArray& templateRecord, int teamId,
                             KitType kitType) {
    using namespace kitdb;
    const qint64 length = database.size();
    if (length < headerEnd) return refuse(QStringLiteral("fifa.db is too short for its header (%1 bytes)").arg(length));
    if (templateRecord.size() < recordSize)
        return refuse(QStringLiteral("adkit.dat is shorter than one kit record (%1 bytes)").arg(templateRecord.size()));
    if (teamId < 0 || quint32(teamId) > maxCount)
        return refuse(QStringLiteral("team id %1 does not fit a kit record").arg(teamId));

    const qint64 table = get24(database, tableAt);
    const qint64 next = get24(database, nextTableAt);
    const bool lastTable = table > next;
    const qint64 tableEnd = lastTable ? length : next;
    if (tableEnd > length || table + firstRecordAt > tableEnd)
        return refuse(QStringLiteral("fifa.db's kit table (offset %1 to %2) does not lie inside its %3 bytes")
                          .arg(table).arg(tableEnd).arg(length));
    const quint32 count = get16(database, table + countAt);
    if (table + firstRecordAt + qint64(count) * recordSize > tableEnd)
        return refuse(QStringLiteral("fifa.db's kit table announces %1 records but holds room for %2")
                          .arg(count).arg((tableEnd - table - firstRecordAt) / recordSize));

    const quint32 code = quint32(KitCode(kitType));
    const auto recordAt = [&](quint32 i) { return table + firstRecordAt + qint64(i) * recordSize; };
    qint64 insertAt = -1;
    bool placed = false;
    for (quint32 i = 0; i < count; ++i) {
        const qint64 at = recordAt(i);
        if (get16(database, at + teamAt) != quint32(teamId)) continue;
        const quint32 existing = quint8(database[at + codeAt]);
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
    if (count >= maxCount) return refuse(QStringLiteral("fifa.db's kit table is full (%1 records)").arg(count));
    if (!lastTable && length > qint64(maxOffset))
        return refuse(QStringLiteral("fifa.db is too long (%1 bytes) to take its kit table at the end").arg(length));

    QByteArray record = templateRecord.left(recordSize);
    put16(record, teamAt, quint32(teamId));
    record[codeAt] = char(code);

    QByteArray newTable = database.mid(table, tableEnd - table);
    newTable.insert(insertAt - table, record);
    put16(newTable, countAt, count + 1);

    KitRecordChange change;
    change.outcome = KitRecordChange::Outcome::Added;
    if (lastTable) {
        change.database = database.left(table) + newTable;
    } else {
        change.database = database + newTable;
        put24(change.database, tableAt, quint32(length));
        change.movedTable = newTable;
    }
    return change;
}

} // namespace lw
