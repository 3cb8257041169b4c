// Finding a kit texture in a game folder the way the game does: loose in the game folder first,
// then inside the kit archives of its data folder. Names match without regard to case.
#pragma once

#include "gameformats/byteblocks.h"

#include <optional>
#include <string>

namespace kittools {

// The game's data folder: the subfolder of the game folder, four characters long, that holds
// "cmn/be" (the renderer's script files).
std::optional<std::string> findDataFolder(const std::string& gamefolder);

struct FoundKit {
    Bytes bytes;
    std::string source; // the loose file's path, or the archive's path
};

std::optional<FoundKit> findKitTexture(const std::string& gamefolder, const std::optional<std::string>& datafolder,
                                       const std::string& name);

} // namespace kittools
