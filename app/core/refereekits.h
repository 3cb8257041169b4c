// The referee kits of the leagues, each a kit name and the id its texture is named after.
#pragma once

#include <QtGlobal>

namespace lw {

// In the order they are added to the main window's referee kit list.
struct RefereeKit {
    const char* name;
    qint32 id;
};
extern const RefereeKit refereeKits[15];

} // namespace lw
