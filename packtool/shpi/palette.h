// SHPI palette records: reading them into the 256-entry RGBA palette, writing a palette back in a
// record's own layout, the key-colour rule and the choice of a palette entry for an image.
// Shared by image loading and SHPI building.
#pragma once

#include "images/imagebuf.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace nardex {

// Entry i = (i, i, i, 255): the starting palette of a run that has found none yet.
Palette greyramp();

// True when the whole type byte names a palette record layout.
bool ispalettetype(std::uint8_t typebyte);

// Reads the palette record at record[0 .. available) into `palette`: entries 0, 1, … of the record
// go to slots first, first + 1, … (count and first index are the record's signed 16-bit fields),
// stopping after count entries, before slot 256 or at the first entry not wholly inside the
// record; type 0xFF reads slots 0-255. Slots not read keep their value. Gives 4 × the entries
// read: 0 for an unknown type, a truncated header or a negative count or first index.
int readpalette(Palette& palette, const std::uint8_t* record, std::size_t available);

// Writes slots first … first + count − 1 of `palette` into the existing palette record at
// record[0 .. available) in the record's own layout, each entry only when it fits wholly. The
// read-only layouts (0x2E, 0x6F, 0xFF) and unknown types are left unchanged. Reading a record
// and writing it back gives the same bytes, except bits the layout does not use.
void writepalette(std::uint8_t* record, std::size_t available, const Palette& palette);

// The key-colour rule of "RGB8" palettes: slot count − 1 gets alpha 0 when it is pure green
// (0, 255, 0) or pure magenta (255, 0, 255).
void setkeyalpha(Palette& palette, int count);

// A directory entry as the palette search sees it.
struct PaletteCandidate {
    std::string_view name;
    std::int64_t size;
};

// `findpalette`'s choice among the entries of one directory (in directory order) for the image
// named `imagename`, by five passes, the earliest pass winning, then the first entry within it:
// "!pal"/"!PAL"; "!" + characters 2-4 of the image's name; any "!" entry of at most 1400 bytes;
// a name beginning "pal"/"PAL"; "????" of at most 1400 bytes. None when nothing qualifies.
std::optional<std::size_t> choosepalette(const std::vector<PaletteCandidate>& entries, std::string_view imagename);

// `loadpalettedata`'s view of a palette entry's loaded data: an image record of type 0x78 or 0x7B
// that carries its palette as an attached record gives the bytes from the attached offset on;
// anything else gives the data as they stand.
std::span<const std::uint8_t> palettedata(std::span<const std::uint8_t> data);

} // namespace nardex
