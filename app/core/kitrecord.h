// The game database's kit table (`cmn\fifa.db`): adding the record a loose kit needs, for the
// main window's team and kit type, over the database bytes and the template record `adkit.dat`
// (the table itself is worked on in core/kittable).
#pragma once

#include "core/kittarget.h"
#include "gameformats/kittable.h"

#include <QByteArray>
#include <QString>

namespace lw {

struct KitRecordChange {
    using Outcome = KitRecordOutcome;
    Outcome outcome = Outcome::Refused;
    QByteArray database;
    QByteArray movedTable; // the new kit table alone (written to probando.dat)
    QString error;
};

// Adds a record of `kitType` for `teamId`: insertKitRecord with the kit type's code.
KitRecordChange AddKitRecord(const QByteArray& database, const QByteArray& templateRecord, int teamId, KitType kitType);

} // namespace lw
