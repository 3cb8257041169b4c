// The five banner pictures, read once from the program folder and kept for the program's life,
// so a banner can always be shown whatever happens to the team list window that displays them.
#pragma once

#include <QPixmap>

namespace lw {

constexpr int bannerCount = 5;

// Banner `index` (0 to 4), "\banner1.png" to "\banner5.png"; a null pixmap when unreadable.
const QPixmap& bannerPicture(int index);

} // namespace lw
