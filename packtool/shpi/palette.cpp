// SHPI palette records read and written in each layout, the "RGB8" key-colour rule and the
// choice of a directory's palette entry. Every read is bounded by the record's bytes.
#include "shpi/palette.h"

#include "shpi/shpirecord.h"

#include <algorithm>

namespace nardex {

namespace {

enum class Layout { none, rgb6, rgb15, rgb8, bgr15, bgra, rgba15, rgb15hi, full };

Layout layoutof(std::uint8_t type) {
    using namespace shpitype;
    switch (type) {
    case rgb6palette:
    case indexed4:
    case rgb6palettehigh: return Layout::rgb6;
    case rgb15palette:
    case rgb15paletteother: return Layout::rgb15;
    case rgb8palette: return Layout::rgb8;
    case bgr15palette: return Layout::bgr15;
    case bgrapalette:
    case indexed8bgra: return Layout::bgra;
    case rgba15palette: return Layout::rgba15;
    case rgb15hipalette: return Layout::rgb15hi;
    case fullpalette: return Layout::full;
    default: return Layout::none;
    }
}

std::size_t entrybytes(Layout l) {
    switch (l) {
    case Layout::rgb6:
    case Layout::rgb8: return 3;
    case Layout::rgb15:
    case Layout::bgr15:
    case Layout::rgb15hi: return 2;
    case Layout::none: return 0;
    default: return 4;
    }
}

// One entry of the record as red, green, blue, alpha.
void readentry(Layout l, const std::uint8_t* p, std::uint8_t* slot) {
    const unsigned v = ByteReader(p, 2).le16(0);
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
    switch (l) {
    case Layout::rgb6: r = std::uint8_t(p[0] * 4), g = std::uint8_t(p[1] * 4), b = std::uint8_t(p[2] * 4); break;
    case Layout::rgb15:
    case Layout::rgba15:
        r = std::uint8_t((v & 31) * 8), g = std::uint8_t((v >> 5 & 31) * 8), b = std::uint8_t((v >> 10 & 31) * 8);
        if (l == Layout::rgba15) a = p[3];
        break;
    case Layout::rgb8: r = p[0], g = p[1], b = p[2]; break;
    case Layout::bgr15:
    case Layout::rgb15hi:
        r = std::uint8_t((v >> 11 & 31) * 8), g = std::uint8_t((v >> 6 & 31) * 8), b = std::uint8_t((v & 31) * 8);
        break;
    case Layout::bgra: b = p[0], g = p[1], r = p[2], a = p[3]; break;
    case Layout::full: r = p[0], g = p[1], b = p[2], a = p[3]; break;
    case Layout::none: break;
    }
    slot[0] = r, slot[1] = g, slot[2] = b, slot[3] = a;
}

// Writes one slot in a writable layout; false for the read-only ones.
bool writeentry(Layout l, const std::uint8_t* slot, std::uint8_t* p) {
    const unsigned r = slot[0], g = slot[1], b = slot[2];
    unsigned v = 0;
    switch (l) {
    case Layout::rgb6:
        p[0] = std::uint8_t(r >> 2), p[1] = std::uint8_t(g >> 2), p[2] = std::uint8_t(b >> 2);
        return true;
    case Layout::rgb8: p[0] = std::uint8_t(r), p[1] = std::uint8_t(g), p[2] = std::uint8_t(b); return true;
    case Layout::bgra:
        p[0] = std::uint8_t(b), p[1] = std::uint8_t(g), p[2] = std::uint8_t(r), p[3] = slot[3];
        return true;
    case Layout::rgb15: v = (r >> 3) | (g >> 3) << 5 | (b >> 3) << 10; break;
    case Layout::bgr15: v = (r >> 3) << 11 | (g >> 3) << 6 | (b >> 3); break;
    default: return false;
    }
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
    return true;
}

bool startswith(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

} // namespace

Palette greyramp() {
    Palette p{};
    for (int i = 0; i < 256; ++i) {
        p[i * 4] = p[i * 4 + 1] = p[i * 4 + 2] = std::uint8_t(i);
        p[i * 4 + 3] = 255;
    }
    return p;
}

bool ispalettetype(std::uint8_t typebyte) {
    return layoutof(typebyte) != Layout::none;
}

int readpalette(Palette& palette, const std::uint8_t* record, std::size_t available) {
    if (available < shpirec::headersize) return 0;
    const Layout l = layoutof(record[shpirec::type]);
    if (l == Layout::none) return 0;
    const std::size_t room = available - shpirec::headersize;
    const std::size_t step = entrybytes(l);
    const ByteReader in(record, available);
    int count = in.s16(shpirec::width), first = in.s16(shpirec::first);
    if (l == Layout::full) count = 256, first = 0;
    if (count < 0 || first < 0) return 0;
    const int read =
        int(std::min<std::size_t>({std::size_t(count), std::size_t(std::max(256 - first, 0)), room / step}));
    for (int i = 0; i < read; ++i)
        readentry(l, record + shpirec::headersize + std::size_t(i) * step, &palette[std::size_t(first + i) * 4]);
    if (l == Layout::rgb8 && read > 0) setkeyalpha(palette, std::min(first + count, 256));
    return 4 * read;
}

void writepalette(std::uint8_t* record, std::size_t available, const Palette& palette) {
    if (available <= shpirec::headersize) return;
    const Layout l = layoutof(record[shpirec::type]);
    const std::size_t step = entrybytes(l);
    if (step == 0) return;
    const std::size_t room = available - shpirec::headersize;
    const ByteReader in(record, available);
    const int count = in.s16(shpirec::width), first = in.s16(shpirec::first);
    if (count < 0 || first < 0) return;
    for (int i = 0; i < count && first + i < 256 && (std::size_t(i) + 1) * step <= room; ++i)
        if (!writeentry(l, &palette[std::size_t(first + i) * 4], record + shpirec::headersize + std::size_t(i) * step))
            return;
}

void setkeyalpha(Palette& palette, int count) {
    if (count < 1 || count > 256) return;
    std::uint8_t* slot = &palette[std::size_t(count - 1) * 4];
    const bool green = slot[0] == 0 && slot[1] == 255 && slot[2] == 0;
    const bool magenta = slot[0] == 255 && slot[1] == 0 && slot[2] == 255;
    if (green || magenta) slot[3] = 0;
}

std::optional<std::size_t> choosepalette(const std::vector<PaletteCandidate>& entries, std::string_view imagename) {
    const std::string_view tail = imagename.substr(std::min<std::size_t>(1, imagename.size()), 3);
    auto pass = [&](auto&& matches) -> std::optional<std::size_t> {
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (matches(entries[i])) return i;
        return std::nullopt;
    };
    const auto bang = [](const PaletteCandidate& e) { return startswith(e.name, "!"); };
    if (auto i = pass([](const PaletteCandidate& e) { return e.name == "!pal" || e.name == "!PAL"; })) return i;
    if (tail.size() == 3)
        if (auto i = pass([&](const PaletteCandidate& e) { return bang(e) && e.name.substr(1, 3) == tail; })) return i;
    if (auto i = pass([&](const PaletteCandidate& e) { return bang(e) && e.size <= 1400; })) return i;
    if (auto i = pass([](const PaletteCandidate& e) { return startswith(e.name, "pal") || startswith(e.name, "PAL"); }))
        return i;
    return pass([](const PaletteCandidate& e) { return e.name == "????" && e.size <= 1400; });
}

std::span<const std::uint8_t> palettedata(std::span<const std::uint8_t> data) {
    const auto header = readshpiheader(data);
    if (header && (header->type == shpitype::rgb15 || header->type == shpitype::indexed8) && header->attached > 0 &&
        std::size_t(header->attached) < data.size())
        return data.subspan(std::size_t(header->attached));
    return data;
}

} // namespace nardex
