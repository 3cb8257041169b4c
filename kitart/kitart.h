// Kit pictures drawn with Qt for the data generator and the demo game: full kit textures (front,
// back with number, shorts) and the small 128x256 minikit pictures of the game's menus.
#pragma once

#include "gameformats/demoteams.h"
#include "gameformats/dxt1.h"

#include <QImage>

namespace kittools {

// A kit texture of the given size in the team's colours; `variant` shifts the colours for
// away, third and goalkeeper kits so each kit of a team looks different.
QImage drawKitTexture(const DemoTeam& team, int variant, int width, int height);

// A minikit picture (128x256): the shirt above, the shorts below, on a transparent background.
QImage drawMinikit(const DemoTeam& team, int variant);

RgbaImage toRgba(const QImage& image);
QImage fromRgba(const RgbaImage& image);

} // namespace kittools
