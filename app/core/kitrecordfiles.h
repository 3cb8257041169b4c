// The kit record of a loose kit on disk: `cmn\fifa.db` and `adkit.dat` read from the program
// folder, the new record worked out first, then written: the moved kit table to `probando.dat`,
// the backup `cmn\fifa.db.backup`, and `cmn\fifa.db` replaced through a temporary file.
#pragma once

#include "core/kitrecord.h"

namespace lw {

struct PreparedKitRecord {
    KitRecordChange change; // Refused also when a file cannot be read
    QByteArray original;    // fifa.db as read, for the backup
};

PreparedKitRecord prepareKitRecord(int teamId, KitType kitType);

// Writes an Added change; empty on success, else the reason (fifa.db is then unchanged).
QString writeKitRecord(const PreparedKitRecord& prepared);

} // namespace lw
