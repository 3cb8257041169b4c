// The kit record of a loose kit on disk: `cmn\fifa.db` and `adkit.dat` read from the program
// folder, the new record worked out first, then written: the moved kit table to `probando.dat`,
// the backup `cmn\fifa.db.backup`, and `cmn\fifa.db` replaced through a temporary file.
#pragma once

#include "core/kitrecord.h"
#include "gameformats/result.h"

#include <memory>

namespace durable {
class ChangeLock;
}

namespace lw {

struct PreparedKitRecord {
    PreparedKitRecord();
    ~PreparedKitRecord();
    PreparedKitRecord(PreparedKitRecord&&) noexcept;
    PreparedKitRecord& operator=(PreparedKitRecord&&) noexcept;
    // Lets fifa.db go without writing it.
    void releaseDatabase();

    KitRecordChange change; // Refused also when a file cannot be read
    QByteArray original;    // fifa.db as read, for the backup
    // fifa.db's change lock, held from the read until the write for an Added change: no other
    // program's change of the database comes in between.
    std::unique_ptr<durable::ChangeLock> databaseLock;
};

PreparedKitRecord prepareKitRecord(int teamId, KitType kitType);

// Writes an Added change and lets the database go; the reason when it fails (fifa.db is then
// unchanged).
[[nodiscard]] Result<void, QString> saveKitRecord(PreparedKitRecord prepared);

} // namespace lw
