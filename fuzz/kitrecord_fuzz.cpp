// The game database cmn/fifa.db is an outside file: adding a kit record must take any bytes, never
// read or write outside them, and a database it returns must be well-formed. Input: bytes 0-1 the
// team id (little-endian), byte 2 the kit code, the rest the database.
#include "gameformats/kittable.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

void check(bool holds) {
    if (!holds) std::abort();
}

std::uint32_t le(std::span<const std::uint8_t> b, std::size_t at, int width) {
    std::uint32_t v = 0;
    for (int i = 0; i < width; ++i) v |= std::uint32_t(b[at + std::size_t(i)]) << (8 * i);
    return v;
}

bool same(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    const int team = int(le({data, size}, 0, 2));
    const std::uint8_t code = data[2];
    const std::span<const std::uint8_t> db(data + 3, size - 3);
    Bytes adkit(32);
    for (std::size_t i = 0; i < adkit.size(); ++i) adkit[i] = std::uint8_t(0xA0 + i);

    const lw::KitTableChange change = lw::insertKitRecord(db, adkit, team, code);
    if (change.outcome != lw::KitRecordOutcome::Added) {
        check(change.database.empty() && change.movedTable.empty());
        check((change.outcome == lw::KitRecordOutcome::Refused) == !change.error.empty());
        return 0;
    }

    // The old kit table, and where the new one lies.
    const std::size_t table = le(db, 44, 3);
    const std::size_t next = le(db, 48, 3);
    const bool lastTable = table > next;
    const std::size_t tableEnd = lastTable ? db.size() : next;
    const std::span<const std::uint8_t> oldTable = db.subspan(table, tableEnd - table);
    const Bytes& out = change.database;
    const std::size_t newTableAt = lastTable ? table : db.size();
    check(out.size() == newTableAt + oldTable.size() + 32);
    check(le(out, 44, 3) == newTableAt);
    const std::span<const std::uint8_t> newTable = std::span(out).subspan(newTableAt);
    if (lastTable) {
        check(same(std::span(out).first(table), db.first(table)));
        check(change.movedTable.empty());
    } else {
        // The old file stays whole but for the table offset; the moved table is the new one.
        check(same(std::span(out).first(44), db.first(44)));
        check(same(std::span(out).subspan(47, db.size() - 47), db.subspan(47)));
        check(same(change.movedTable, newTable));
    }

    // The new table is the old one with one more record at a record boundary: the template's,
    // with the team and the code, next to a record of the same team.
    const std::uint32_t count = le(oldTable, 0, 2);
    check(le(newTable, 0, 2) == count + 1);
    check(same(newTable.subspan(2, 6), oldTable.subspan(2, 6)));
    std::size_t k = 0;
    while (k < count && same(newTable.subspan(8 + 32 * k, 32), oldTable.subspan(8 + 32 * k, 32))) ++k;
    const std::span<const std::uint8_t> added = newTable.subspan(8 + 32 * k, 32);
    check(int(le(added, 0, 2)) == team && added[4] == code);
    check(same(added.subspan(2, 2), std::span(adkit).subspan(2, 2)) &&
          same(added.subspan(5), std::span(adkit).subspan(5)));
    check(same(newTable.subspan(8 + 32 * (k + 1)), oldTable.subspan(8 + 32 * k)));
    const auto teamOf = [&](std::size_t i) { return int(le(newTable, 8 + 32 * i, 2)); };
    check((k > 0 && teamOf(k - 1) == team) || (k < count && teamOf(k + 1) == team));

    // Added once, the record is found there the next time.
    const lw::KitTableChange again = lw::insertKitRecord(out, adkit, team, code);
    check(again.outcome == lw::KitRecordOutcome::Exists);
    return 0;
}
