// The window pictures of the main program, drawn with Qt in one style (a football-kit workshop:
// pitch greens, white lines, clear labels). Window backgrounds are pure black outside their outline,
// the key colour the window shaping cuts away; nothing inside an outline is pure black.
#pragma once

#include <QImage>
#include <QPainterPath>
#include <QString>

#include <vector>

namespace lwdata {

struct Picture {
    QString path; // relative to the program folder
    QImage image;
};

std::vector<Picture> pictures();

// The picture buttons: file "button_NAME.png", its lettering, size and whether it is the accent
// colour (gold) instead of green.
struct ButtonLook {
    const char* name;
    const char* label;
    int w, h;
    bool accent;
};
const std::vector<ButtonLook>& buttonLooks();
// A button's picture: a rounded plate with a rim two pixels wide, its label centred in lettering
// as large as the labels of every button of its size allow, so buttons of one size letter alike.
QImage buttonPicture(const ButtonLook& look);
// The same plate without its label.
QImage buttonPlatePicture(const ButtonLook& look);
// The outline of a button's plate, the middle of its rim.
QPainterPath buttonPlate(int w, int h);

} // namespace lwdata
