// Loads the banner pictures on first use (again only when the program folder changes, as in tests).
#include "workshop/banner_pictures.h"

#include "core/folders.h"

#include <array>

namespace lw {

const QPixmap& bannerPicture(int index) {
    static std::array<QPixmap, bannerCount> pictures;
    static QString loadedFrom;
    static bool loaded = false;
    static const QPixmap none;
    if (!loaded || loadedFrom != programFolder()) {
        for (int i = 0; i < bannerCount; ++i)
            pictures[i] = QPixmap(programPath(QStringLiteral("\\banner%1.png").arg(i + 1)));
        loadedFrom = programFolder();
        loaded = true;
    }
    return index >= 0 && index < bannerCount ? pictures[index] : none;
}

} // namespace lw
