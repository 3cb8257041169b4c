// The window pictures of the main program, drawn with Qt in one style (a football-kit workshop:
// pitch greens, white lines, clear labels). Window backgrounds are pure black outside their outline,
// the key colour the window shaping cuts away; nothing inside an outline is pure black.
#pragma once

#include <QImage>
#include <QString>

#include <vector>

namespace lwdata {

struct Picture {
    QString path; // relative to the program folder
    QImage image;
};

std::vector<Picture> pictures();

} // namespace lwdata
