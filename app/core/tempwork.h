// The program folder's tempwork folder, where kit textures (*.fsh) are left for the renderer.
#pragma once

#include <QString>

namespace lw {

// Deletes every *.fsh (any case) in ProgramFolder\tempwork; gives the name of the last one met,
// empty when there was none.
QString clearTempwork();

} // namespace lw
