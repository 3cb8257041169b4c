// Region data blocks (read with full validation, written in banded order) and the key-colour
// shape scan that produces their rectangles.
#include "gameformats/regiondata.h"

#include "host/bytes.h"

#include <algorithm>

namespace lw {

namespace {

// The first 16 bytes of a region data block: header size, type, rectangle count and the size of
// the rectangle part, little-endian 32-bit; the bounding rectangle follows at 16, then the
// rectangles.
struct RegionHeader {
    static constexpr std::size_t headerSizeAt = 0;
    static constexpr std::size_t typeAt = 4;
    static constexpr std::size_t countAt = 8;
    static constexpr std::size_t rectBytesAt = 12;

    std::uint32_t headerSize = 0;
    std::uint32_t type = 0;
    std::uint32_t count = 0;
    std::uint32_t rectBytes = 0;

    static RegionHeader read(nardex::ByteReader in) {
        return {in.le32(headerSizeAt), in.le32(typeAt), in.le32(countAt), in.le32(rectBytesAt)};
    }
    void write(nardex::ByteWriter& out) const { out.le32(headerSize).le32(type).le32(count).le32(rectBytes); }
};

void putRect(nardex::ByteWriter& out, const RegionRect& r) {
    out.le32(static_cast<std::uint32_t>(r.left))
        .le32(static_cast<std::uint32_t>(r.top))
        .le32(static_cast<std::uint32_t>(r.right))
        .le32(static_cast<std::uint32_t>(r.bottom));
}

RegionRect getRect(nardex::ByteReader in) {
    return {in.s32(0), in.s32(4), in.s32(8), in.s32(12)};
}

// Banded order: `next` either continues the band of `prev` to its right, or starts a band at
// or below the bottom of the band of `prev`.
bool followsInBands(const RegionRect& prev, const RegionRect& next) {
    if (next.top == prev.top && next.bottom == prev.bottom) return next.left >= prev.right;
    return next.top >= prev.bottom;
}

// The parts of [0, width) on one row that survive the key-colour runs, as (x1, x2) spans.
using Span = std::pair<std::int32_t, std::int32_t>;
} // namespace

std::vector<std::uint8_t> encodeRegionData(const std::vector<RegionRect>& rects) {
    RegionRect bound;
    if (!rects.empty()) {
        bound = rects.front();
        for (const RegionRect& r : rects) {
            bound.left = std::min(bound.left, r.left);
            bound.top = std::min(bound.top, r.top);
            bound.right = std::max(bound.right, r.right);
            bound.bottom = std::max(bound.bottom, r.bottom);
        }
    }
    std::vector<std::uint8_t> out;
    out.reserve(regionfile::headerSize + regionfile::rectSize * rects.size());
    nardex::ByteWriter w(out);
    RegionHeader{regionfile::headerSize, regionfile::typeRectangles, static_cast<std::uint32_t>(rects.size()),
                 static_cast<std::uint32_t>(regionfile::rectSize * rects.size())}
        .write(w);
    putRect(w, bound);
    for (const RegionRect& r : rects) putRect(w, r);
    return out;
}

std::optional<std::vector<RegionRect>> decodeRegionData(const std::uint8_t* data, std::size_t size) {
    if (!data || size < regionfile::headerSize) return std::nullopt;
    const nardex::ByteReader in(data, size);
    const RegionHeader header = RegionHeader::read(in);
    if (header.headerSize != regionfile::headerSize || header.type != regionfile::typeRectangles) return std::nullopt;
    const std::uint64_t count = header.count;
    const std::uint64_t partSize = header.rectBytes;
    if (regionfile::headerSize + count * regionfile::rectSize != size) return std::nullopt;
    if (partSize != 0 && partSize != count * regionfile::rectSize) return std::nullopt;
    std::vector<RegionRect> rects;
    rects.reserve(count);
    for (std::uint64_t i = 0; i < count; ++i) {
        const RegionRect r = getRect(in.from(regionfile::headerSize + i * regionfile::rectSize, regionfile::rectSize));
        if (r.left >= r.right || r.top >= r.bottom) return std::nullopt;
        if (!rects.empty() && !followsInBands(rects.back(), r)) return std::nullopt;
        rects.push_back(r);
    }
    return rects;
}

std::vector<RegionRect> shapeRects(int width, int height, const RegionRect& start,
                                   const std::function<bool(int x, int y)>& isKey) {
    std::vector<RegionRect> rects;
    std::vector<Span> bandSpans; // spans of the band being grown
    std::int32_t bandTop = 0;
    std::int32_t bandBottom = 0;
    auto flush = [&] {
        for (const Span& s : bandSpans) rects.push_back({s.first, bandTop, s.second, bandBottom});
        bandSpans.clear();
    };
    for (int y = 0; y <= height; ++y) {
        if (y < start.top || y >= start.bottom) continue; // runs there cut nothing
        std::vector<Span> runs;
        int open = -1;
        for (int x = 0; x <= width; ++x) {
            const bool key = isKey(x, y);
            if (key && open < 0) open = x;
            if (!key && open >= 0) {
                runs.push_back({open, x});
                open = -1;
            }
        }
        if (open >= 0) runs.push_back({open, width + 1});
        // The start rectangle's row less the runs.
        std::vector<Span> spans;
        std::int32_t from = start.left;
        for (const Span& run : runs) {
            if (run.second <= from) continue;
            if (run.first >= start.right) break;
            if (run.first > from) spans.push_back({from, run.first});
            from = std::max(from, run.second);
        }
        if (from < start.right) spans.push_back({from, start.right});
        if (!spans.empty() && spans == bandSpans && bandBottom == y) {
            bandBottom = y + 1;
            continue;
        }
        flush();
        bandSpans = spans;
        bandTop = y;
        bandBottom = y + 1;
    }
    flush();
    return rects;
}

} // namespace lw
