// Scanners of the image and object collections: SHPI files and ORIP objects.
#include "containers/packrecords.h"
#include "containers/scanbytes.h"
#include "containers/scanhelpers.h"
#include "containers/scanners.h"
#include "shpi/shpifile.h"
#include "shpi/shpirecord.h"

#include <algorithm>
#include <array>

namespace nardex {

namespace {

// Directory ids whose entries (other than "!" names) are pictures.
bool imagedirectory(std::string_view id) {
    for (std::string_view known : {"GIMX", "FACE", "WRAP", "SPIT", "G335"})
        if (id == known) return true;
    return false;
}

// The pixel class of an SHPI record type byte, or none when it is no pixel type.
PixelClass pixelclassof(std::uint8_t type) {
    const PixelFormatInfo* format = pixelformat(type);
    if (!format) return PixelClass::unknown;
    return format->indexed ? PixelClass::indexed : PixelClass::truecolour;
}

// An entry's size reaches the next higher offset of any entry (when that is closer than
// 40000000 bytes), else the total size.
void setshpisizes(ListDir& dir, std::uint64_t total, ScanBytes& in) {
    std::vector<std::uint64_t> offsets;
    offsets.reserve(dir.entries.size());
    for (const listentry& e : dir.entries) offsets.push_back(e.offset);
    std::sort(offsets.begin(), offsets.end());
    for (listentry& e : dir.entries) {
        auto next = std::upper_bound(offsets.begin(), offsets.end(), e.offset);
        if (next != offsets.end() && *next - e.offset < 40000000)
            e.size = *next - e.offset;
        else if (total >= e.offset)
            e.size = total - e.offset;
        else
            throw CorruptDirectory{};
        in.checkextent(e.offset, e.size);
    }
}

} // namespace

std::unique_ptr<ListDir> scanshpi(listentry& container) {
    ScanBytes in(container);
    if (!ShpiFileHeader::recognised(in.head())) return nullptr;
    const ShpiFileHeader header = ShpiFileHeader::read(in.view(0, ShpiFileHeader::size));
    const std::uint64_t total = header.total, count = header.count;
    const std::string id = header.idname();
    if (count > (in.size() - ShpiFileHeader::size) / ShpiDirEntry::size) throw CorruptDirectory{};
    const bool images = imagedirectory(id);
    const std::uint64_t directoryend = ShpiDirEntry::at(count);
    auto dir = newdir(container, packkind::shpi);
    dir->entries.reserve(static_cast<std::size_t>(count) + 1);
    for (std::uint64_t i = 0; i < count; ++i) {
        const ShpiDirEntry entry = ShpiDirEntry::read(in.view(ShpiDirEntry::at(i), ShpiDirEntry::size));
        // The gap before the first record is plain data without a type name.
        if (i == 0 && entry.offset > directoryend) addentry(*dir, "----", directoryend, 0).type.clear();
        listentry& e = addentry(*dir, entry.name, entry.offset, 0);
        e.type = id;
        if (images && (e.name.empty() || e.name[0] != '!')) e.kind = EntryKind::image;
    }
    for (listentry& e : dir->entries) {
        if (!in.has(e.offset, shpirec::headersize)) continue;
        const shpiheader record = *readshpiheader(in.view(e.offset, shpirec::headersize));
        e.pixels = pixelclassof(record.type);
        if (e.pixels != PixelClass::unknown) {
            e.width = record.width;
            e.height = record.height;
        }
    }
    setshpisizes(*dir, total, in);
    return dir;
}

std::unique_ptr<ListDir> scanorip(listentry& container) {
    ScanBytes in(container);
    if (!OripHeader::recognised(in.head())) return nullptr;
    auto dir = newdir(container, packkind::orip);
    std::uint64_t end = 0;
    listentry& object = addentry(*dir, in.cstring(in.le32(OripHeader::nameoffsetat), end), 0, in.size());
    object.type = "ORIP";
    object.kind = EntryKind::whole;
    object.width = object.height = 0;
    const std::uint64_t rows = in.le32(OripHeader::rowcountat), table = in.le32(OripHeader::rowtableat);
    constexpr std::uint64_t rowsize = OripHeader::rowsize;
    if (rows > in.size() / rowsize || !in.has(table, rows * rowsize)) throw CorruptDirectory{};
    for (std::uint64_t i = 0; i < rows; ++i) {
        listentry& e = addentry(*dir, in.cstring(table + rowsize * i, end), 0, 0);
        e.type = "ORIP";
        e.width = e.height = 0;
    }
    return dir;
}

} // namespace nardex
