// Choosing the scanner for a container, sorting directories and opening nested pack paths.
#include "containers/scanners.h"

#include "containers/scanbytes.h"
#include "host/host.h"

#include <algorithm>
#include <numeric>

namespace nardex {

namespace {

// Turns a container into a directory of entries and follows a path down through nested packs. The
// container's first bytes, size and name select a scanner; its result becomes the container's
// children, so each level is owned by the one above and the root must outlive them all. A format
// without a scanner yields null, which callers treat like a corrupt directory.
std::unique_ptr<ListDir> recognise(listentry& container) {
    ScanBytes in(container);
    const PackScanner scan = packformat(recognisepack(in.head(), in.size(), container.name)).scan;
    return scan ? scan(container) : nullptr;
}

} // namespace

ListDir* scancontainer(listentry& container, unsigned /*flags*/) {
    if (!openlist(container)) return nullptr;
    std::unique_ptr<ListDir> dir;
    try {
        dir = recognise(container);
    } catch (const CorruptDirectory&) {
        // Children are assigned only after a complete scan, so a partly read directory is dropped
        // here.
        return nullptr;
    }
    if (!dir) return nullptr;
    for (listentry& e : dir->entries) e.parent = &container;
    container.children = std::move(dir);
    return container.children.get();
}

void sortentries(std::vector<listentry>& entries) {
    const std::size_t n = entries.size();
    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), 0);
    auto less = [&](std::size_t a, std::size_t b) { return comparenames(entries[a].name, entries[b].name) < 0; };
    std::stable_sort(order.begin(), order.end(), less);
    // In sorted order equal names are neighbours, so one pass finds them. The entries themselves
    // have not moved yet, which the exchange sort relies on: "b", "B", "a" becomes "a", "B", "b",
    // where the stable sort would give "a", "b", "B".
    bool ties = false;
    for (std::size_t i = 1; i < n && !ties; ++i)
        ties = comparenames(entries[order[i - 1]].name, entries[order[i]].name) == 0;
    if (ties) {
        // Names equal but for case: their order is the exchange sort's own, so run it.
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t j = i + 1; j < n; ++j)
                if (comparenames(entries[j].name, entries[i].name) < 0) std::swap(entries[i], entries[j]);
        return;
    }
    // Distinct names: any sort gives the exchange sort's order.
    std::vector<listentry> sorted;
    sorted.reserve(n);
    for (std::size_t i : order) sorted.push_back(std::move(entries[i]));
    entries = std::move(sorted);
}

ListDir* loaddir(listentry& container, unsigned flags) {
    ListDir* dir = scancontainer(container, flags);
    // Sorting moves the entries, and a directory points to the entry that contains it, so this
    // must come before any entry is scanned in turn.
    if (dir && !(flags & keeporder)) sortentries(dir->entries);
    return dir;
}

std::optional<OpenedPack> openpack(const std::string& path, unsigned flags) {
    // Cut names off the end at "\" until the rest names a file; they name containers inside it.
    std::string file = path;
    std::vector<std::string> inner;
    std::unique_ptr<File> handle;
    while (!(handle = openfile(file, false))) {
        std::size_t cut = file.find_last_of('\\');
        if (cut == std::string::npos) fatalerror("couldn't open pack file '%s'\n", path.c_str());
        // Inserting at the front keeps the outermost container first: "outer.big\mid.big\in.big"
        // leaves "mid.big", "in.big" once "outer.big" opens.
        inner.insert(inner.begin(), file.substr(cut + 1));
        file.resize(cut);
    }
    printlog("pack file '%s' opened\n", file.c_str());
    OpenedPack pack;
    pack.root = makeroot(file, handle->size());
    // This handle only served to find the file and its size; the scan opens the container itself.
    handle.reset();

    pack.dir = loaddir(*pack.root, flags);
    closelist(*pack.root, true);
    if (!pack.dir) {
        printlog("couldn't scan packfile '%s'\n", file.c_str());
        return std::nullopt;
    }
    for (const std::string& name : inner) {
        auto found = std::find_if(pack.dir->entries.begin(), pack.dir->entries.end(),
                                  [&](const listentry& e) { return samename(e.name, name); });
        if (found == pack.dir->entries.end()) {
            printlog("couldn't find '%s' inside '%s'\n", name.c_str(), file.c_str());
            return std::nullopt;
        }
        pack.dir = loaddir(*found, flags);
        closelist(*pack.root, false);
        if (!pack.dir) {
            printlog("couldn't scan directory '%s'\n", name.c_str());
            return std::nullopt;
        }
    }
    return pack;
}

} // namespace nardex
