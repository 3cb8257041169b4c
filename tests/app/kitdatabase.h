// Small synthetic game databases (fifa.db) in both table layouts, and the kit record template.
#pragma once

#include <QByteArray>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace lwtest {

using Records = std::vector<std::pair<int, int>>; // (team id, kit code) in table order

inline void put(QByteArray& b, qint64 at, quint32 v, int width) {
    for (int i = 0; i < width; ++i) b[at + i] = char((v >> (8 * i)) & 0xFF);
}

inline quint32 get(const QByteArray& b, qint64 at, int width) {
    quint32 v = 0;
    for (int i = 0; i < width; ++i) v |= quint32(quint8(b[at + i])) << (8 * i);
    return v;
}

// A 64-byte header, a first table of 40 bytes, then the kit table; `lastTable` false puts a
// 24-byte table after it.
inline QByteArray database(const Records& records, bool lastTable) {
    QByteArray db(64, '\x5A');
    db[47] = '\x77';
    db += QByteArray(40, '\x33');
    QByteArray table(8, '\x44');
    put(table, 0, quint32(records.size()), 2);
    for (auto [team, code] : records) {
        QByteArray record(32, '\x66');
        put(record, 0, quint32(team), 2);
        record[4] = char(code);
        table += record;
    }
    const qint64 tableAt = db.size();
    db += table;
    put(db, 44, quint32(tableAt), 3);
    put(db, 48, lastTable ? 64 : quint32(db.size()), 3);
    if (!lastTable) db += QByteArray(24, '\x22');
    return db;
}

inline QByteArray adkit() {
    QByteArray record(40, '\0');
    for (int i = 0; i < 40; ++i) record[i] = char(0xA0 + i);
    return record;
}

inline Records recordsOf(const QByteArray& db, bool lastTable) {
    const qint64 table = get(db, 44, 3);
    const quint32 count = get(db, table, 2);
    Records records;
    for (quint32 i = 0; i < count; ++i) {
        const qint64 at = table + 8 + 32 * qint64(i);
        records.emplace_back(int(get(db, at, 2)), quint8(db[at + 4]));
    }
    if (lastTable) {
        EXPECT_EQ(table + 8 + 32 * qint64(count), db.size());
    }
    return records;
}

} // namespace lwtest
