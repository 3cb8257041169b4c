// The tool runs of the minikit import and the names of its working files: a team's pack inside
// kits.big, its picture collection, the three kit pictures and their image names in kit.fsh.
#pragma once

#include "core/archivetool.h"

#include <QString>

namespace lw::minikit {

constexpr int kitPictureCount = 3;

// "k" + id: the stem of the team's pack and of its members (decimal, no padding).
QString teamStem(int teamId);
// "data/gui/kits/k<id>.big", the team's pack as kits.big names it.
QString teamPackEntry(int teamId);
// "camiseta1.bmp" .. "camiseta3.bmp" for kit picture n = 1..3.
QString kitPictureBitmap(int n);
// "1   ", "4   ", "7   ": the image of kit picture n in kit.fsh (a digit and three blanks).
QString kitPictureName(int n);

// Runs in `folder`, the minikit folder holding kits.big, named `kitsBig` as it is spelled there:
// nardex1 /e kits.big data/gui/kits/k<id>.big k<id>.big
ToolCommand extractTeamPack(const QString& folder, const QString& kitsBig, int teamId);
// nardex1 /i kits.big data/gui/kits/k<id>.big k<id>.big /c
ToolCommand insertTeamPack(const QString& folder, const QString& kitsBig, int teamId);

// Runs in `work`, the folder holding the team's pack while it is changed:
// nardex1 /e k<id>.big k<id>.fsh k<id>.fsh
ToolCommand extractTeamPictures(const QString& work, int teamId);
// nardex -p k<id>.big k<id><extension>
ToolCommand updateTeamPack(const QString& work, int teamId, const QString& extension);

// Runs in `work`, the folder holding the copies of the templates:
// nardex -ebmp minikit.fsh camiseta.bmp 0000 writes 0000.bmp ("camiseta.bmp" names no entry)
ToolCommand minikitToBitmap(const QString& work);
// nardex -r kit.fsh camiseta<n>.bmp "<name of picture n>"
ToolCommand replaceKitPicture(const QString& work, int n);

} // namespace lw::minikit
