// The working copy of the user's kit bitmap: camiseta.bmp in the program folder, the picture
// MAKE A KIT hands to the texture tool.
#pragma once

#include "gameformats/result.h"

#include <QSize>
#include <QString>

namespace lw {

// ProgramFolder\camiseta.bmp, found without regard to case.
QString kitBitmapFile();
// Replaces the working copy by the bitmap at `picked` through the durable save; a pick of the
// working copy itself leaves it as it is.
[[nodiscard]] Result<void, QString> replaceKitBitmap(const QString& picked);
// The bitmap MAKE A KIT makes the kit from, and so the one the main window shows: the one picked
// last (`picked`) while that file is there, else the working copy.
QString kitBitmapInUse(const QString& picked);

// A kit bitmap as the texture tool reads it: its size, or why it cannot be read. The tool reads
// bitmaps only, so a picture of another format is refused here as well.
[[nodiscard]] Result<QSize, QString> readKitBitmapSize(const QString& path);

} // namespace lw
