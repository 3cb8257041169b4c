// The decoding entry point: the signature table that picks a reader, and the plane helpers that
// every reader shares.
#include "host/bytes.h"
#include "images/imagereaders.h"

namespace nardex {

bool allocimage(decodedimage& image, int planes, long width, long height) {
    if (width <= 0 || height <= 0 || width > maxpictureside || height > maxpictureside ||
        width * height > maxpicturepixels)
        return false;
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    const std::size_t count = static_cast<std::size_t>(width * height);
    if (planes & planeindex) image.index.assign(count, 0);
    if (planes & planergb) image.rgb.assign(count * 3, 0);
    return true;
}

void setpixelalpha(decodedimage& image, int x, int y, int red, int green, int blue, int alpha) {
    if (image.blend) {
        red = (red * alpha + image.bgred * (256 - alpha)) / 256;
        green = (green * alpha + image.bggreen * (256 - alpha)) / 256;
        blue = (blue * alpha + image.bgblue * (256 - alpha)) / 256;
    }
    const std::size_t at = static_cast<std::size_t>(y) * image.width + x;
    image.rgb[3 * at] = static_cast<std::uint8_t>(red);
    image.rgb[3 * at + 1] = static_cast<std::uint8_t>(green);
    image.rgb[3 * at + 2] = static_cast<std::uint8_t>(blue);
    if (!image.alpha.empty()) image.alpha[at] = static_cast<std::uint8_t>(alpha);
}

void initalpha(decodedimage& image) {
    if (image.alpha.empty()) image.alpha.assign(static_cast<std::size_t>(image.width) * image.height, 255);
}

namespace {

using Reader = bool (*)(decodedimage&, const std::uint8_t*, std::size_t);

Reader choosereader(const ByteReader& in) {
    if (in.matches(0, "\x89PNG\r\n")) return decodepng;
    if (in.matches(0, "BM")) return decodebmp;
    if (in.matches(0, "\x0a\x05")) return decodepcx;
    if (in.matches(0, "GIF87a") || in.matches(0, "GIF89a")) return decodegif;
    if (in.matches(0, "\xff\xd8")) return decodejpeg;
    if (in.matches(0, "FORM") && in.matches(8, "ILBM")) return decodeilbm;
    if (in.matches(0, "PL")) return decodepel;
    return nullptr;
}

} // namespace

bool decodeimage(decodedimage& image, const std::uint8_t* data, std::size_t size) {
    image.index.clear();
    image.rgb.clear();
    image.alpha.clear();
    Reader reader = choosereader(ByteReader{data, size});
    if (!reader || !reader(image, data, size)) {
        image.index.clear();
        image.rgb.clear();
        image.alpha.clear();
        image.kind = ImageKind::none;
        return false;
    }
    image.kind = image.index.empty() ? ImageKind::truecolour : ImageKind::indexed;
    if (image.rgb.empty()) image.rgb = palettergb(image.index, image.palette);
    return true;
}

void freedecoded(decodedimage& image) {
    image = decodedimage{};
}

} // namespace nardex
