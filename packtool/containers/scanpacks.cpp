// Scanners of the member packs: BIG, C0FB, FST, MAS, APUK and QPP directories.
#include "containers/scanbytes.h"
#include "containers/scanhelpers.h"
#include "containers/scanners.h"

namespace nardex {

namespace {

// BIG and C0FB entries: big-endian offset and size of `width` bytes each, then a name ending
// with a zero byte.
std::unique_ptr<listdir> scannamed(listentry& container, packformat format, std::uint64_t first,
                                   std::uint64_t count, int width) {
    scanbytes in(container);
    const std::uint64_t smallest = 2ULL * width + 1;
    if (count > in.size() / smallest || !in.has(first, count * smallest)) throw corruptdirectory{};
    auto dir = newdir(container, format);
    dir->entries.reserve(static_cast<std::size_t>(count));
    std::uint64_t at = first;
    for (std::uint64_t i = 0; i < count; ++i) {
        std::uint64_t offset = width == 4 ? in.be32(at) : in.be24(at);
        std::uint64_t size = width == 4 ? in.be32(at + 4) : in.be24(at + 3);
        std::string name = in.cstring(at + 2ULL * width, at);
        in.checkextent(offset, size);
        addentry(*dir, std::move(name), offset, size);
    }
    return dir;
}

} // namespace

std::unique_ptr<listdir> scanbigf(listentry& container) {
    scanbytes in(container);
    if (!in.starts(0, "BIGF")) return nullptr;
    return scannamed(container, packformat::bigf, 16, in.be32(8), 4);
}

std::unique_ptr<listdir> scanc0fb(listentry& container) {
    scanbytes in(container);
    if (!in.starts(0, "\xC0\xFB")) return nullptr;
    return scannamed(container, packformat::c0fb, 6, in.be16(4), 3);
}

std::unique_ptr<listdir> scanfst(listentry& container) {
    scanbytes in(container);
    if (!in.has(0, 8) || !isfst(in.size(), in.le32(4), in.le32(0))) return nullptr;
    const std::uint64_t count = in.le32(0);
    auto dir = newdir(container, packformat::fst);
    // Record i: offset at 4 + 68i, name at 8 + 68i; a member ends where the next record begins.
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint64_t record = 4 + 68 * i;
        std::string name = in.fixed(record + 4, 64);
        if (name.empty()) break;
        std::uint64_t offset = in.le32(record), end = in.le32(record + 68);
        if (end < offset) throw corruptdirectory{};
        in.checkextent(offset, end - offset);
        addentry(*dir, std::move(name), offset, end - offset);
    }
    return dir;
}

std::unique_ptr<listdir> scanmas(listentry& container) {
    scanbytes in(container);
    if (!in.has(0, 8) || !ismas(in.size(), in.le32(4), in.le32(0))) return nullptr;
    const std::uint64_t count = in.le32(0);
    auto dir = newdir(container, packformat::mas);
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint64_t record = 8 + 32 * i;
        std::string name = in.fixed(record, 16);
        std::uint64_t offset = in.le32(record + 16), size = in.le32(record + 20);
        in.checkextent(offset, size);
        addentry(*dir, std::move(name), offset, size);
    }
    return dir;
}

std::unique_ptr<listdir> scanapuk(listentry& container) {
    scanbytes in(container);
    if (!in.starts(0, "APUK") || !in.has(0, 32)) return nullptr;
    const std::uint64_t count = in.le32(4);
    if (count > (in.size() - 32) / 32) throw corruptdirectory{};
    auto dir = newdir(container, packformat::apuk);
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint64_t record = 32 + 32 * i;
        std::uint64_t size = in.le32(record), offset = in.le32(record + 4);
        std::string name = in.fixed(record + 16, 16);
        in.checkextent(offset, size);
        addentry(*dir, std::move(name), offset, size);
    }
    return dir;
}

std::unique_ptr<listdir> scanqpp(listentry& container) {
    scanbytes in(container);
    // A container too short for its count holds no entries (the header reads as zeros there).
    const std::uint64_t count = in.has(4, 2) ? in.le16(4) : 0;
    const std::uint64_t base = 6 + 8 * count;
    if (count > 0) in.need(0, base);
    auto dir = newdir(container, packformat::qpp);
    for (std::uint64_t i = 0; i < count; ++i) {
        std::string name = in.fixed(6 + 4 * i, 4);
        std::uint64_t offset = base + in.le32(6 + 4 * count + 4 * i);
        std::uint64_t end = i + 1 < count ? base + in.le32(6 + 4 * count + 4 * (i + 1)) : in.size();
        if (end < offset) throw corruptdirectory{};
        in.checkextent(offset, end - offset);
        listentry& e = addentry(*dir, name, offset, end - offset);
        e.type = name;
        if (name.empty() || name[0] != '!') e.kind = kindimage;
        e.width = e.height = 0;
    }
    return dir;
}

} // namespace nardex
