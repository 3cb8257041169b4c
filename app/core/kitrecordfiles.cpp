// Reading and writing the game database for a new kit record.
#include "core/kitrecordfiles.h"

#include "core/folders.h"
#include "core/wholefile.h"
#include "host/durablesave.h"

#include <QFile>

namespace lw {

namespace {
const QString databaseFile = QStringLiteral("\\cmn\\fifa.db");
const QString backupFile = QStringLiteral("\\cmn\\fifa.db.backup");
const QString templateFile = QStringLiteral("\\adkit.dat");
const QString movedTableFile = QStringLiteral("\\probando.dat");
} // namespace

// The lock object exists from the start, so prepareKitRecord can dereference it unchecked.
PreparedKitRecord::PreparedKitRecord() : databaseLock(std::make_unique<durable::ChangeLock>()) {}
// Defaulted here and not in the header, because destroying or moving the unique_ptr needs the
// complete ChangeLock, which the header only declares.
PreparedKitRecord::~PreparedKitRecord() = default;
PreparedKitRecord::PreparedKitRecord(PreparedKitRecord&&) noexcept = default;
PreparedKitRecord& PreparedKitRecord::operator=(PreparedKitRecord&&) noexcept = default;

void PreparedKitRecord::releaseDatabase() {
    // The pointer is null once this object has been moved from.
    if (databaseLock) databaseLock->unlock();
}

PreparedKitRecord prepareKitRecord(int teamId, KitType kitType) {
    PreparedKitRecord prepared;
    const QString databasePath = programPath(databaseFile);
    // The lock comes before the read, so the new database is worked out from bytes that cannot go
    // stale before the write. On failure the outcome keeps its default, Refused.
    if (const auto locked = lockForChange(*prepared.databaseLock, databasePath); !locked) {
        prepared.change.error = locked.error();
        return prepared;
    }
    const std::optional<QByteArray> database = readWhole(databasePath);
    const std::optional<QByteArray> templateRecord = readWhole(programPath(templateFile));
    if (!database) {
        prepared.change.error = QStringLiteral("cmn\\fifa.db cannot be read");
    } else if (!templateRecord) {
        prepared.change.error = QStringLiteral("adkit.dat cannot be read");
    } else {
        prepared.original = *database;
        prepared.change = AddKitRecord(*database, *templateRecord, teamId, kitType);
    }
    // Only an Added change goes on to a write, so every other outcome gives the lock up here; an
    // Added one carries it out in the returned object.
    if (prepared.change.outcome != KitRecordChange::Outcome::Added) prepared.releaseDatabase();
    return prepared;
}

// Taken by value, so the lock object is destroyed with the parameter whichever way this ends. A
// change that is not Added writes nothing and counts as success.
Result<void, QString> saveKitRecord(PreparedKitRecord prepared) {
    if (prepared.change.outcome != KitRecordChange::Outcome::Added) return {};
    if (!prepared.change.movedTable.isEmpty()) {
        if (auto saved = replaceWhole(programPath(movedTableFile), prepared.change.movedTable); !saved) return saved;
    }
    // The database comes last: when the moved table or the backup cannot be written, this returns
    // with fifa.db untouched.
    if (auto saved = replaceWhole(programPath(backupFile), prepared.original); !saved) return saved;
    return replaceWhole(programPath(databaseFile), prepared.change.database);
}

} // namespace lw
