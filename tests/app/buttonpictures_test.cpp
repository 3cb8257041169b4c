// The shipped button pictures: their lettering keeps clear of the plate's rim, at the picture's
// own size and where a window draws the picture smaller.
#include "frame/formcontrols.h"
#include "pictures.h"

#include <gtest/gtest.h>

#include <QPainterPathStroker>

#include <map>
#include <string>
#include <vector>

namespace {
// The picture as a picture button of `size` shows it.
QImage drawnAt(const QImage& picture, const QSize& size) {
    lw::PictureButton button(QPixmap::fromImage(picture), nullptr);
    button.resize(size);
    return button.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}
} // namespace

// Every pixel the label changes lies inside the plate, two pixels or more (scaled with the
// picture) away from its rim, a line two pixels wide on the plate's outline.
TEST(ButtonPictures, LetteringKeepsClearOfTheRim) {
    // The sizes besides their own that windows draw them at: the minikit importer's buttons.
    const std::map<std::string, std::vector<QSize>> drawnSmaller = {
        {"pick_bitmap", {QSize(97, 25)}},
        {"import", {QSize(81, 25)}},
        {"end_program", {QSize(16, 16)}},
    };
    for (const lwdata::ButtonLook& look : lwdata::buttonLooks()) {
        std::vector<QSize> sizes = {QSize(look.w, look.h)};
        if (const auto more = drawnSmaller.find(look.name); more != drawnSmaller.end())
            sizes.insert(sizes.end(), more->second.begin(), more->second.end());
        for (const QSize& size : sizes) {
            SCOPED_TRACE(std::string(look.name) + " at " + std::to_string(size.width()) + "x" +
                         std::to_string(size.height()));
            const QImage lettered = drawnAt(lwdata::buttonPicture(look), size);
            const QImage plain = drawnAt(lwdata::buttonPlatePicture(look), size);
            const qreal sx = qreal(size.width()) / look.w, sy = qreal(size.height()) / look.h;
            const QPainterPath plate = QTransform::fromScale(sx, sy).map(lwdata::buttonPlate(look.w, look.h));
            QPainterPathStroker stroker;
            stroker.setWidth((2 + 2 * 2) * std::min(sx, sy));
            const QPainterPath nearRim = stroker.createStroke(plate);
            int letterPixels = 0, tooClose = 0;
            for (int y = 0; y < size.height(); ++y) {
                for (int x = 0; x < size.width(); ++x) {
                    if (lettered.pixel(x, y) == plain.pixel(x, y)) continue;
                    ++letterPixels;
                    const QRectF pixel(x, y, 1, 1);
                    if (!plate.contains(pixel.center()) || nearRim.intersects(pixel)) {
                        if (tooClose++ == 0) ADD_FAILURE() << "lettering at " << x << "," << y;
                    }
                }
            }
            EXPECT_GT(letterPixels, 0);
            EXPECT_EQ(tooClose, 0);
        }
    }
}
