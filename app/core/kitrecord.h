// The game database's kit table (`cmn\fifa.db`): adding the record a loose kit needs, as a pure
// function over the database bytes and the template record `adkit.dat`. Every offset, count and
// extent is checked before use; a database that lies about them is refused.
#pragma once

#include "core/kittarget.h"

#include <QByteArray>
#include <QString>

namespace lw {

namespace kitdb {
constexpr qint64 tableAt = 44;     // 24-bit offset of the kit table (byte 47 is not part of it)
constexpr qint64 nextTableAt = 48; // 24-bit offset of the table after it
constexpr qint64 headerEnd = 51;
constexpr qint64 countAt = 0;      // in the table: 16-bit record count, then 6 bytes kept as they are
constexpr qint64 firstRecordAt = 8;
constexpr qint64 recordSize = 32;
constexpr qint64 teamAt = 0;       // in a record: 16-bit team id
constexpr qint64 codeAt = 4;       // in a record: the kit code
constexpr quint32 maxOffset = 0xFFFFFF;
constexpr quint32 maxCount = 0xFFFF;
} // namespace kitdb

struct KitRecordChange {
    enum class Outcome {
        Added,   // `database` is the new file; `movedTable` is set when the table moved to the end
        Exists,  // the team has a record of that kit already: nothing to write
        Refused, // `error` says why; nothing to write
    };
    Outcome outcome = Outcome::Refused;
    QByteArray database;
    QByteArray movedTable; // the new kit table alone (written to probando.dat)
    QString error;
};

// Adds a record of `kitType` for `teamId` to the kit table of `database`, made from the first 32
// bytes of `templateRecord` with the team id in bytes 0-1 and the kit code in byte 4. The record
// goes before the team's first record whose code is greater, else after the team's last record.
// A kit table at the end of the file grows in place; one followed by another table is copied,
// grown, to the end of the file and the header points there.
KitRecordChange AddKitRecord(const QByteArray& database, const QByteArray& templateRecord, int teamId,
                             KitType kitType);

} // namespace lw
