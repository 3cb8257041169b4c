// Loading one directory entry into the image buffer, and the palette search among the entries
// of the directory that holds it.
#include "containers/loadimage.h"

#include "host/host.h"
#include "images/decodedimage.h"
#include "shpi/palette.h"
#include "shpi/shpiimage.h"

namespace nardex {

Buffer loadpalettedata(listentry& entry) {
    auto data = loadlist(entry);
    // The content already belongs to `data`, so only the entry's own state goes; the containers
    // stay open for the next read.
    closelist(entry, false);
    if (!data) return {};
    const auto part = palettedata(*data);
    // A part as long as the data is all of it, so the buffer is moved out instead of copied.
    if (part.size() == data->size()) return std::move(*data);
    return Buffer(part.begin(), part.end());
}

int findpalette(listentry& entry, Palette& palette) {
    if (!entry.parent || !entry.parent->children) return 0;
    std::vector<listentry>& entries = entry.parent->children->entries;
    std::vector<PaletteCandidate> candidates;
    candidates.reserve(entries.size());
    // Candidates keep the directory's order, so the index chosen below also picks the right
    // element of `entries`.
    for (const listentry& e : entries) candidates.push_back({e.name, std::int64_t(e.size)});
    const auto chosen = choosepalette(candidates, entry.name);
    if (!chosen) return 0;
    // An entry that cannot be loaded gives an empty buffer, which reaches readpalette with size 0.
    const Buffer data = loadpalettedata(entries[*chosen]);
    return readpalette(palette, data.data(), data.size());
}

bool loadimagefile(const Buffer& data, imagebuf& image) {
    decodedimage picture;
    if (!decodeimage(picture, data.data(), data.size())) return false;
    if (picture.rgb.empty()) fatalerror("no truecolor data found");
    // Only the imagebuf part of the decoded picture is taken over; earlier exits leave `image`
    // untouched.
    image = std::move(static_cast<imagebuf&>(picture));
    image.alpha.clear(); // an image file keeps no alpha plane here
    return true;
}

bool loadobjimage(const listentry&) {
    return false;
}

bool loadsingleimage(ImageContext& context, listentry& entry, imagebuf& image) {
    freeimage(image);
    const auto data = loadlist(entry);
    if (!data) return false;
    // Kind 5 (image and imagefile) has bit 4 and goes to the file readers; kind 1 falls through to
    // the SHPI record decoder.
    if (hasbit(entry.kind, EntryKind::imagefile)) return loadimagefile(*data, image);
    if (hasbit(entry.kind, EntryKind::whole)) return loadobjimage(entry);
    return loadshpirecord(context, data->data(), data->size(), image,
                          [&entry](Palette& palette) { return findpalette(entry, palette); });
}

bool loadimage(ImageContext& context, listentry& entry, imagebuf& image) {
    return loadsingleimage(context, entry, image);
}

} // namespace nardex
