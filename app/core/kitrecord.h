// The game database's kit table (`cmn\fifa.db`): adding the record a loose kit needs, as a pure
// function over the database bytes and the template record `adkit.dat`. Every offset, count and
// extent is checked before use; a database that lies about them is refused.
#pragma once

#include "core/kittarget.h"

#include <QByteArray>
#include <QString>

namespace lw {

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
KitRecordChange AddKitRecord(const QByteArray& database, const QByteArray& templateRecord, int teamId, KitType kitType);

} // namespace lw
