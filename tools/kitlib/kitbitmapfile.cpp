// Kit bitmaps through the pack library's BMP reader.
#include "kitbitmapfile.h"

#include "mappedfile.h"
#include "toolmain.h"

#include "images/decodedimage.h"

namespace kittools {

RgbaImage readkitbitmap(const std::string& path) {
    nardex::decodedimage image;
    {
        const MappedFile file(path);
        // Room for the RGBA picture in the block of the RGB plane, so that the plane grows into it
        // in place instead of a second block being touched page by page (a 24-bit file holds 3
        // bytes a pixel, so this is enough for it; a bitmap of fewer bits just gets a new block).
        image.rgb.reserve(file.size() / 3 * 4);
        if (!nardex::decodebmpfile(image, file.data(), file.size()))
            throw ToolError{"cannot read bitmap '" + path + "': " + image.refusal};
    }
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
