// Choosing the writer and file name by image format code, storing a finished file through a
// replacement file, and the helpers the writers share.
#include "images/imagewriter.h"

#include "host/host.h"
#include "images/quantizer.h"

#include <algorithm>
#include <strings.h>

namespace nardex {

namespace {

// Stores the bytes under `filename`: a failed write leaves any older file of that name intact.
bool storefile(const std::string& filename, const std::optional<Buffer>& data, durable::SaveFailure* failure) {
    if (!data) return false;
    try {
        ReplacementFile out(filename);
        out.write(*data);
        out.commit();
    } catch (const SaveError& e) {
        if (failure) *failure = e.failure;
        return false;
    }
    return true;
}

} // namespace

bool writebmp(const std::string& filename, const imagebuf& image, durable::SaveFailure* failure) {
    return storefile(filename, encodebmp(image), failure);
}
bool writegif(const std::string& filename, const imagebuf& image, durable::SaveFailure* failure) {
    return storefile(filename, encodegif(image), failure);
}
bool writepcx(const std::string& filename, const imagebuf& image, durable::SaveFailure* failure) {
    return storefile(filename, encodepcx(image), failure);
}
bool writepng(const std::string& filename, const imagebuf& image, durable::SaveFailure* failure) {
    return storefile(filename, encodepng(image), failure);
}

std::string addextension(const std::string& name, const std::string& extension) {
    const std::size_t n = extension.size();
    if (name.size() > 3 && name.size() >= n && strcasecmp(name.c_str() + name.size() - n, extension.c_str()) == 0)
        return name;
    return name + extension;
}

bool writeimage(imageformat format, const std::string& name, const imagebuf& image, durable::SaveFailure* failure) {
    switch (format) {
    case imageformat::bmp: return writebmp(addextension(name, ".bmp"), image, failure);
    case imageformat::gif: return writegif(name + ".gif", image, failure);
    case imageformat::jpeg: fatalerror("No JPEG write support");
    case imageformat::pcx: return writepcx(addextension(name, ".pcx"), image, failure);
    case imageformat::png: return writepng(addextension(name, ".png"), image, failure);
    default: fatalerror("unknown format %d", static_cast<int>(format));
    }
}

Buffer quantizeforwrite(const Buffer& rgb, Palette& palette, std::int32_t width, std::int32_t height) {
    const std::size_t count = std::size_t(std::max(width, 0)) * std::size_t(std::max(height, 0));
    Buffer index(count);
    std::uint8_t colours[768];
    if (rgb.size() < count * 3 || !dl1quant(rgb.data(), index.data(), width, height, 255, true, colours))
        fatalerror("dl1quant failed");
    for (auto& i : index) ++i;
    for (int i = 1; i < 256; ++i) {
        std::uint8_t* slot = &palette[std::size_t(i) * 4];
        slot[0] = colours[i - 1], slot[1] = colours[256 + i - 1], slot[2] = colours[512 + i - 1], slot[3] = 255;
    }
    return index;
}

bool planesok(const imagebuf& image) {
    if (image.width < 0 || image.height < 0 || std::int64_t(image.width) * image.height > maxpixels) return false;
    const std::size_t count = std::size_t(image.width) * std::size_t(image.height);
    if (!image.alpha.empty() && image.alpha.size() != count) return false;
    return image.index.empty() ? image.rgb.size() == count * 3 : image.index.size() == count;
}

Buffer indicesforwrite(const imagebuf& image, Palette& palette) {
    return image.index.empty() ? quantizeforwrite(image.rgb, palette, image.width, image.height) : image.index;
}

int transparentindex(const Palette& palette) {
    int best = -1;
    for (int i = 0; i < 256; ++i) {
        const std::uint8_t a = palette[std::size_t(i) * 4 + 3];
        if (a < 255 && (best < 0 || a < palette[std::size_t(best) * 4 + 3])) best = i;
    }
    return best;
}

} // namespace nardex
