// The plane helpers every image reader shares, and the steps around a reader's run that make its
// result a complete picture or a cleared record.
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

void startdecode(decodedimage& image) {
    image.index.clear();
    image.rgb.clear();
    image.alpha.clear();
    image.refusal.clear();
}

bool finishdecode(decodedimage& image, bool decoded) {
    if (!decoded) {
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
