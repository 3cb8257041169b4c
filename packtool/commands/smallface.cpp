// The crop and scale of a small player photo, and the small photo file made from a large one.
#include "commands/smallface.h"

#include "host/host.h"
#include "images/decodedimage.h"
#include "images/imagewriter.h"

#include <algorithm>
#include <cmath>

namespace nardex {

Buffer scaleimage(const Buffer& rgb, int& width, int& height, float factor) {
    // The positions are accumulated as reals, as the reduction always did: counts may differ by
    // one from an exact division.
    std::vector<float> rows, columns;
    if (!(factor > 0)) factor = 1;
    for (float y = 0; y < static_cast<float>(height) - factor; y += factor) rows.push_back(y);
    for (float x = 0; x < static_cast<float>(width) - factor; x += factor) columns.push_back(x);
    Buffer out(rows.size() * columns.size() * 3);
    std::size_t at = 0;
    for (float y : rows) {
        for (float x : columns) {
            unsigned sum[3] = {};
            unsigned samples = 0;
            for (float dy = 0; dy < factor; dy += 0.2f) {
                const int sy = std::min(height - 1, static_cast<int>(y + dy));
                for (float dx = 0; dx < factor; dx += 0.2f) {
                    const int sx = std::min(width - 1, static_cast<int>(x + dx));
                    const std::uint8_t* p = &rgb[3 * (static_cast<std::size_t>(sy) * width + sx)];
                    for (int c = 0; c < 3; ++c) sum[c] += p[c];
                    ++samples;
                }
            }
            for (int c = 0; c < 3; ++c) out[at++] = static_cast<std::uint8_t>(std::min(255u, sum[c] / samples));
        }
    }
    width = static_cast<int>(columns.size());
    height = static_cast<int>(rows.size());
    return out;
}

imagebuf cropface(const imagebuf& picture, int targetwidth, int targetheight) {
    const int w = picture.width, h = picture.height;
    auto pixel = [&](int x, int y) { return &picture.rgb[3 * (static_cast<std::size_t>(y) * w + x)]; };
    auto dark = [&](int x, int y) {
        const std::uint8_t* p = pixel(x, y);
        return p[0] < 15 && p[1] < 15 && p[2] < 15;
    };
    auto lit = [&](int x, int y) {
        const std::uint8_t* p = pixel(x, y);
        return p[0] > 15 || p[1] > 15 || p[2] > 15;
    };
    const int upper = 2 * h / 3;

    // Sides: the widest reach of the face from the middle column within the upper two thirds.
    int left = w / 2, right = w / 2;
    for (int y = 0; y < upper; ++y) {
        for (int x = w / 2; x >= 0; --x)
            if (dark(x, y)) {
                left = std::min(left, x);
                break;
            }
        for (int x = w / 2; x < w; ++x)
            if (dark(x, y)) {
                right = std::max(right, x);
                break;
            }
    }
    int top = 0;
    for (int y = 1; y < upper && top == 0; ++y)
        for (int x = 0; x < w; ++x)
            if (lit(x, y)) {
                top = y;
                break;
            }
    left = std::max(0, left - 10);
    right = std::min(w - 1, right + 10);
    top = std::max(0, top - 5);
    // Bottom: the lowest row whose first or last pixel is dark, within the lower third.
    int bottom = upper + 4;
    for (int y = h - 1; y >= upper; --y)
        if (dark(0, y) || dark(w - 1, y)) {
            bottom = y + 5;
            break;
        }
    bottom = std::min(h - 1, bottom);

    // Widen the crop until it is relatively wider than the target; shorten it once it can grow
    // no wider.
    int cw = 0, ch = 0;
    for (;;) {
        cw = right - left + 1;
        ch = bottom - top + 1;
        if (ch >= 1 && static_cast<double>(targetwidth) / targetheight < static_cast<double>(cw) / ch) break;
        if (left == 0 && right == w - 1) {
            if (top >= h || bottom < 1) fatalerror("original picture size totally incorrect");
            ++top;
            bottom -= 2;
        } else {
            left = std::max(0, left - 1);
            right = std::min(w - 1, right + 1);
        }
    }

    Buffer crop(static_cast<std::size_t>(cw) * ch * 3);
    for (int y = 0; y < ch; ++y)
        std::copy_n(pixel(left, top + y), 3 * static_cast<std::size_t>(cw),
                    crop.begin() + 3 * static_cast<long>(y) * cw);
    const float factor = static_cast<float>(std::sqrt(static_cast<double>(cw) * ch) /
                                            std::sqrt(static_cast<double>(targetwidth) * targetheight));
    imagebuf result;
    result.width = cw;
    result.height = ch;
    result.rgb = scaleimage(crop, result.width, result.height, factor);
    if (result.height < targetheight) {
        const std::size_t missing = static_cast<std::size_t>(targetheight - result.height);
        result.rgb.insert(result.rgb.begin(), missing * 3 * result.width, 0);
        result.height = targetheight;
    }
    return result;
}

void makesmallface(const std::string& smallname, const std::string& largefile, int targetwidth, int targetheight) {
    Buffer bytes;
    // An empty file gives no data to decode.
    if (!loadfile(largefile, bytes) || bytes.empty()) fatalerror("couldn't read '%s'", largefile.c_str());
    decodedimage large;
    if (!decodeimage(large, bytes.data(), bytes.size())) fatalerror("'%s' is not an image file", largefile.c_str());
    imagebuf picture;
    picture.width = large.width;
    picture.height = large.height;
    picture.rgb = std::move(large.rgb);
    const imagebuf small = cropface(picture, targetwidth, targetheight);
    durable::SaveFailure failed;
    if (!writeimage(imageformat::png, smallname, small, &failed))
        fatalreason(failed.error, "couldn't write '%s'", (smallname + ".png").c_str());
}

} // namespace nardex
