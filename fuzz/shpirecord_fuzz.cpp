// Fuzzes SHPI record loading: header, pixel decoders, compressed pixels, attached palette records
// and the palette search's data, then the PNG writer on what was loaded.
#include "images/imagewriter.h"
#include "shpi/palette.h"
#include "shpi/shpiimage.h"
#include "shpi/shpirecord.h"

#include <cstdint>
#include <span>

using namespace nardex;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The directory's palette entry is the same bytes, seen as `loadpalettedata` sees them.
    const std::span<const std::uint8_t> paldata = palettedata({data, size});
    const PaletteFinder finder = [&](Palette& palette) { return readpalette(palette, paldata.data(), paldata.size()); };

    const auto header = readshpiheader({data, size});
    if (header && std::int64_t(header->width) * header->height > (1 << 12)) return 0; // keep runs fast

    ImageContext context;
    imagebuf image;
    if (!loadshpirecord(context, data, size, image, finder)) return 0;

    Buffer record(data, data + size);
    writepalette(record.data(), record.size(), image.palette);

    // The writers have byte-exact tests; PNG runs here because it hands the planes to libpng.
    if (std::int64_t(image.width) * image.height <= 4096) encodepng(image);
    return 0;
}
