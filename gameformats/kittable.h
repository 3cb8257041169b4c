// The kit table of the game database `cmn\fifa.db` on plain bytes: adding the record of a team's
// kit, made from the template record `adkit.dat`. Every offset, count and extent is checked
// before use; a database that lies about them is refused. Plain C++ so it can be fuzzed.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace lw {

enum class KitRecordOutcome {
    Added,   // `database` is the new file; `movedTable` is set when the table moved to the end
    Exists,  // the team has a record of that kit code already: nothing to write
    Refused, // `error` says why; nothing to write
};

struct KitTableChange {
    KitRecordOutcome outcome = KitRecordOutcome::Refused;
    std::vector<std::uint8_t> database;
    std::vector<std::uint8_t> movedTable; // the new kit table alone (written to probando.dat)
    std::string error;
};

// Adds a record of `kitCode` for `teamId` to the kit table of `database`, made from the first 32
// bytes of `templateRecord` with the team id in bytes 0-1 and the code in byte 4. The record goes
// before the team's first record whose code is greater, else after the team's last record. A kit
// table at the end of the file grows in place; one followed by another table is copied, grown, to
// the end of the file and the header points there.
KitTableChange insertKitRecord(std::span<const std::uint8_t> database, std::span<const std::uint8_t> templateRecord,
                               int teamId, std::uint8_t kitCode);

} // namespace lw
