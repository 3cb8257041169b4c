// The fifa.fat patch and its start-up file step (backup once, write back only on change, always
// through a temporary file and a rename).
#include "frame/filetable.h"

#include "frame/folders.h"
#include "host/host.h"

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

FileTableResult patchGameFileTable(const QString& programFolder) {
    const std::string table = QFile::encodeName(resolvePath(programFolder, QStringLiteral("\\fifa.fat"))).toStdString();
    const std::string backup =
        QFile::encodeName(resolvePath(programFolder, QStringLiteral("\\cmn\\fifa.fat.bak"))).toStdString();
    nardex::installsys();
    if (!nardex::fileexists(table)) return FileTableResult::Missing;
    nardex::Buffer bytes;
    if (!nardex::loadfile(table, bytes)) return FileTableResult::Failed;
    try {
        // The backup keeps the table as it was before the first patch.
        if (!nardex::fileexists(backup)) {
            nardex::ReplacementFile copy(backup);
            copy.write(bytes);
            copy.commit();
        }
    } catch (const nardex::FatalError&) {
        // No cmn folder or no room: the design goes on without its backup.
    }
    if (patchFileTable(bytes) == 0) return FileTableResult::Unchanged;
    try {
        nardex::ReplacementFile out(table);
        out.write(bytes);
        out.commit();
    } catch (const nardex::FatalError&) {
        return FileTableResult::Failed;
    }
    return FileTableResult::Patched;
}

} // namespace lw
