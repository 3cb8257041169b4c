// Turning one SHPI image record (an entry's whole data) into an image buffer: pixels decoded,
// compressed pixel data unpacked, the palette found, indexed pixels expanded to RGB.
#pragma once

#include "images/imagebuf.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

namespace nardex {

// What the image routines carry from one image to the next within one command. Each command
// run makes one; tests make a fresh one per case.
struct ImageContext {
    // The first palette found for an indexed SHPI record in this run; later indexed records start
    // from it instead of the grey ramp.
    std::optional<Palette> lastpalette;
};

// Looks for the record's palette elsewhere in its directory (`findpalette`): reads it into the
// palette given and gives `readpalette`'s result, 0 when none was found.
using PaletteFinder = std::function<int(Palette&)>;

// Loads the record at data[0 .. size) into `image` (its planes are replaced). Gives false, with
// the image's planes empty, for a record shorter than its header, a type that is no pixel type,
// compressed pixel data that do not decode, or a picture above the size cap. Indexed records
// start from the run's first palette (else the grey ramp), then take their attached palette
// record or the finder's palette; the first palette found becomes the run's.
bool loadshpirecord(ImageContext& context, const std::uint8_t* data, std::size_t size, imagebuf& image,
                    const PaletteFinder& findpalette);

// Fills the RGB plane from the index plane and palette, and the alpha plane when some pixel's
// palette entry has an alpha below 255.
void expandindexed(imagebuf& image);

} // namespace nardex
