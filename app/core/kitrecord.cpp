// Adding a kit record to the game database.
#include "core/kitrecord.h"

namespace lw {

namespace {

// The span borrows the array's bytes without copying them, so it may be used only while that array
// lives unchanged.
std::span<const std::uint8_t> bytesOf(const QByteArray& b) {
    return {reinterpret_cast<const std::uint8_t*>(b.constData()), std::size_t(b.size())};
}

QByteArray toQByteArray(const std::vector<std::uint8_t>& b) {
    return QByteArray(reinterpret_cast<const char*>(b.data()), qsizetype(b.size()));
}

} // namespace

KitRecordChange AddKitRecord(const QByteArray& database, const QByteArray& templateRecord, int teamId,
                             KitType kitType) {
    // The table gets the kit type's code, not its place in the list: for Third that is 3, where
    // the enum value is 2.
    const KitTableChange table =
        insertKitRecord(bytesOf(database), bytesOf(templateRecord), teamId, std::uint8_t(KitCode(kitType)));
    KitRecordChange change;
    change.outcome = table.outcome;
    change.database = toQByteArray(table.database);
    change.movedTable = toQByteArray(table.movedTable);
    change.error = QString::fromStdString(table.error);
    return change;
}

} // namespace lw
