// The fifa.fat patch and its start-up file step (backup once, write back only on change, always
// through a temporary file and a rename).
#include "core/filetable.h"

#include "core/folders.h"
#include "host/durablesave.h"

#include <QFile>

namespace lw {

std::size_t patchFileTable(std::vector<std::uint8_t>& table) {
    std::size_t changed = 0;
    std::size_t position = filetable::firstRecord;
    for (std::size_t record = 0; record < filetable::maxRecords; ++record, position += filetable::recordSize) {
        if (position + 2 >= table.size()) break;
        if (table[position] == 0x50 && table[position + 1] == 0x57 && table[position + 2] == 0x01) {
            table[position] = 0x60;
            table[position + 2] = 0x05;
            ++changed;
        }
    }
    return changed;
}

Result<FileTableResult, QString> patchGameFileTable(const QString& programFolder, std::chrono::milliseconds wait) {
    const auto failed = [](const std::string& reason) { return fail(QString::fromStdString(reason)); };
    const std::string table = QFile::encodeName(resolvePath(programFolder, QStringLiteral("\\fifa.fat"))).toStdString();
    const std::string backup =
        QFile::encodeName(resolvePath(programFolder, QStringLiteral("\\cmn\\fifa.fat.bak"))).toStdString();
    if (!QFile::exists(QFile::decodeName(table.c_str()))) return FileTableResult::Missing;
    // A tool changing the table meanwhile finishes first; its change is then patched too.
    durable::ChangeLock lock;
    if (const std::string error = lock.lock(table, wait); !error.empty()) return failed(error);
    std::vector<std::uint8_t> bytes;
    if (const std::string error = durable::readFile(table, bytes); !error.empty()) return failed(error);
    // The backup keeps the table as it was before the first patch; without a cmn folder or room
    // for it the patch goes on without one.
    if (!QFile::exists(QFile::decodeName(backup.c_str()))) durable::saveFile(backup, bytes);
    if (patchFileTable(bytes) == 0) return FileTableResult::Unchanged;
    if (const std::string error = durable::saveFile(table, bytes); !error.empty()) return failed(error);
    return FileTableResult::Patched;
}

} // namespace lw
