// Kit texture lookup over plain folders and the pack library's BIG reading.
#include "gameformats/kitlookup.h"

#include "containers/packedit.h"
#include "gameformats/kitnames.h"
#include "host/caseless.h"
#include "host/host.h"

#include <filesystem>

namespace kittools {

namespace fs = std::filesystem;

// Locates kit textures on disk. findDataFolder gives the first four-character subfolder in which
// cmn/be is found, and findKitTexture takes such a folder to reach the archives; without one it
// searches loose files only. A loose file wins over the archives, which are tried in the order of
// kitarchives until one holds the name.
std::optional<std::string> findDataFolder(const std::string& gamefolder) {
    std::error_code ec;
    for (fs::directory_iterator it(gamefolder, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().filename().string().size() != 4 || !it->is_directory(ec)) continue;
        if (nardex::findcaseless(it->path().string(), "cmn/be")) return it->path().string();
    }
    return std::nullopt;
}

std::optional<FoundKit> findKitTexture(const std::string& gamefolder, const std::optional<std::string>& datafolder,
                                       const std::string& name) {
    if (auto loose = nardex::findcaseless(gamefolder, name)) {
        nardex::Buffer bytes;
        // A loose file that is found but cannot be loaded does not end the search; the archives
        // are still tried.
        if (nardex::loadfile(*loose, bytes)) return FoundKit{std::move(bytes), *loose};
    }
    if (!datafolder) return std::nullopt;
    for (const char* archive : kitarchives) {
        const auto path = nardex::findcaseless(*datafolder, archive);
        if (!path) continue;
        auto pack = nardex::PackEdit::open(*path);
        if (!pack) continue;
        if (const nardex::packentry* member = pack->find(name, nardex::NameMatch::slashesalike))
            return FoundKit{pack->readmember(*member), *path};
    }
    return std::nullopt;
}

} // namespace kittools
