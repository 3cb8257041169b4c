// Scanners of the image and object collections: SHPI files and ORIP objects.
#include "containers/scanbytes.h"
#include "containers/scanhelpers.h"
#include "containers/scanners.h"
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
int pixelclassof(std::uint8_t type) {
    const pixelformatinfo* format = pixelformat(type);
    if (!format) return pixelunknown;
    return format->indexed ? pixelindexed : pixeltruecolour;
}

// An entry's size reaches the next higher offset of any entry (when that is closer than
// 40000000 bytes), else the total size.
void setshpisizes(listdir& dir, std::uint64_t total, scanbytes& in) {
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
            throw corruptdirectory{};
        in.checkextent(e.offset, e.size);
    }
}

} // namespace

std::unique_ptr<listdir> scanshpi(listentry& container) {
    scanbytes in(container);
    if (!in.starts(0, "SHP")) return nullptr;
    in.need(0, 16);
    const std::uint64_t total = in.le32(4), count = in.le32(8);
    const std::string id = in.fixed(12, 4);
    if (count > (in.size() - 16) / 8) throw corruptdirectory{};
    const bool images = imagedirectory(id);
    const std::uint64_t directoryend = 16 + 8 * count;
    auto dir = newdir(container, packformat::shpi);
    dir->entries.reserve(static_cast<std::size_t>(count) + 1);
    for (std::uint64_t i = 0; i < count; ++i) {
        std::uint64_t offset = in.le32(16 + 8 * i + 4);
        // The gap before the first record is plain data without a type name.
        if (i == 0 && offset > directoryend) addentry(*dir, "----", directoryend, 0).type.clear();
        listentry& e = addentry(*dir, in.fixed(16 + 8 * i, 4), offset, 0);
        e.type = id;
        if (images && (e.name.empty() || e.name[0] != '!')) e.kind = kindimage;
    }
    for (listentry& e : dir->entries) {
        if (!in.has(e.offset, 16)) continue;
        e.pixels = pixelclassof(in.u8(e.offset));
        if (e.pixels != pixelunknown) {
            e.width = static_cast<int>(in.le16(e.offset + 4));
            e.height = static_cast<int>(in.le16(e.offset + 6));
        }
    }
    setshpisizes(*dir, total, in);
    return dir;
}

std::unique_ptr<listdir> scanorip(listentry& container) {
    scanbytes in(container);
    if (!in.starts(0, "ORIP")) return nullptr;
    auto dir = newdir(container, packformat::orip);
    std::uint64_t end = 0;
    listentry& object = addentry(*dir, in.cstring(in.le32(12), end), 0, in.size());
    object.type = "ORIP";
    object.kind = kindwhole;
    object.width = object.height = 0;
    const std::uint64_t rows = in.le32(48), table = in.le32(52);
    if (rows > in.size() / 24 || !in.has(table, rows * 24)) throw corruptdirectory{};
    for (std::uint64_t i = 0; i < rows; ++i) {
        listentry& e = addentry(*dir, in.cstring(table + 24 * i, end), 0, 0);
        e.type = "ORIP";
        e.width = e.height = 0;
    }
    return dir;
}

} // namespace nardex
