// Kit bitmaps through the pack library's BMP reader.
#include "gameformats/kitbitmapfile.h"

#include "gameformats/mappedfile.h"

#include "images/decodedimage.h"

namespace kittools {

namespace {

// The file through the BMP reader; with `roomforrgba`, the RGB plane's block has room for the
// RGBA picture, so that the plane grows into it in place instead of a second block being touched
// page by page (a 24-bit file holds 3 bytes a pixel, so this is enough for it; a bitmap of fewer
// bits just gets a new block).
lw::Result<nardex::decodedimage> decodeKitBitmap(const std::string& path, bool roomforrgba) {
    const lw::Result<MappedFile> file = MappedFile::map(path);
    if (!file) return lw::fail(file.error());
    nardex::decodedimage image;
    if (roomforrgba) image.rgb.reserve(file->size() / 3 * 4);
    if (!nardex::decodebmpfile(image, file->data(), file->size()))
        return lw::fail("cannot read bitmap '" + path + "': " + image.refusal);
    return image;
}

} // namespace

lw::Result<BitmapSize> kitBitmapSize(const std::string& path) {
    const lw::Result<nardex::decodedimage> image = decodeKitBitmap(path, false);
    if (!image) return lw::fail(image.error());
    return BitmapSize{image->width, image->height};
}

lw::Result<RgbaImage> readKitBitmap(const std::string& path) {
    lw::Result<nardex::decodedimage> decoded = decodeKitBitmap(path, true);
    if (!decoded) return lw::fail(decoded.error());
    nardex::decodedimage& image = *decoded;
    const std::size_t pixels = std::size_t(image.width) * image.height;
    image.rgb.resize(pixels * 4);
    std::uint8_t* p = image.rgb.data();
    for (std::size_t i = pixels; i-- > 0;) { // from the end, so no pixel is overwritten before it moves
        p[i * 4 + 3] = 255;
        p[i * 4 + 2] = p[i * 3 + 2];
        p[i * 4 + 1] = p[i * 3 + 1];
        p[i * 4] = p[i * 3];
    }
    RgbaImage out;
    out.width = image.width;
    out.height = image.height;
    out.pixels = std::move(image.rgb);
    return out;
}

} // namespace kittools
