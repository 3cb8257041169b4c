// Loading one SHPI image record into an image buffer. Every offset of the record is checked
// against its bytes before use.
#include "shpi/shpiimage.h"

#include "codecs/compression.h"
#include "shpi/palette.h"
#include "shpi/shpirecord.h"

namespace nardex {

namespace {

// Attached records of these types are images, not palettes: the palette is looked for elsewhere.
bool attachedisimage(std::uint8_t type) {
    using namespace shpitype;
    return type == indexed8bgra || type == indexed8 || type == bgra32 || type == (indexed8 | compressedbit) ||
           type == indexed8other;
}

int attachedpalette(const shpiheader& header, const std::uint8_t* data, std::size_t size, Palette& palette,
                    const PaletteFinder& findpalette) {
    if (header.attached > 0 && std::size_t(header.attached) < size) {
        const std::uint8_t* attached = data + header.attached;
        if (!attachedisimage(attached[shpirec::type])) {
            const int read = readpalette(palette, attached, size - std::size_t(header.attached));
            if (read != 0) return read;
        }
    }
    return findpalette ? findpalette(palette) : 0;
}

} // namespace

void expandindexed(imagebuf& image) {
    image.rgb = palettergb(image.index, image.palette);
    bool translucent = false;
    image.alpha = palettealpha(image.index, image.palette, translucent);
    if (!translucent) image.alpha.clear();
}

bool loadshpirecord(ImageContext& context, const std::uint8_t* data, std::size_t size, imagebuf& image,
                    const PaletteFinder& findpalette) {
    freeimage(image);
    const auto header = readshpiheader({data, size});
    if (!header) return false;
    const PixelFormatInfo* format = pixelformat(header->type);
    if (!format) return false;

    const std::uint8_t* pixels = data + shpirec::headersize;
    std::size_t length = size - shpirec::headersize;
    std::optional<Buffer> unpacked;
    std::uint32_t ignored = 0;
    if ((header->type & shpitype::compressedbit) && compressedsize(pixels, length, ignored)) {
        unpacked = decompressdata(pixels, length);
        if (!unpacked) return false;
        pixels = unpacked->data();
        length = unpacked->size();
    }
    PixelPlanes planes;
    if (!decodepixels(header->type, pixels, length, header->width, header->height, planes)) return false;
    image.width = header->width;
    image.height = header->height;
    image.palette = context.lastpalette ? *context.lastpalette : greyramp();
    if (!format->indexed) {
        image.rgb = std::move(planes.rgb);
        image.alpha = std::move(planes.alpha);
        return true;
    }
    image.index = std::move(planes.index);
    if (attachedpalette(*header, data, size, image.palette, findpalette) != 0 && !context.lastpalette)
        context.lastpalette = image.palette;
    expandindexed(image);
    return true;
}

} // namespace nardex
