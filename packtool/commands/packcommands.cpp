// The pack commands of the command line: listing ("-l") and extraction ("-u", "-e" and its
// sisters).
#include "commands/handlers.h"

#include "containers/scanners.h"
#include "host/host.h"
#include "shpi/shpiimage.h"

#include <cerrno>

namespace nardex {

namespace {

void printentry(const listentry& e, std::uint64_t size) {
    if (e.kind != EntryKind::plain)
        printmsg("%8d %s %d*%d (%s)\n", static_cast<int>(size), e.name.c_str(), e.width, e.height, e.type.c_str());
    else
        printmsg("%8d %s\n", static_cast<int>(size), e.name.c_str());
}

bool namelisted(const Words& names, const std::string& name) {
    if (names.empty()) return true;
    for (const std::string& n : names)
        if (samename(n, name)) return true;
    return false;
}

} // namespace

std::string extractionpath(const std::string& name) {
    std::string path;
    std::size_t start = 0;
    bool refused = name.empty() || name[0] == '/' || name[0] == '\\' || (name.size() > 1 && name[1] == ':');
    while (!refused && start <= name.size()) {
        std::size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos) end = name.size();
        std::string part = name.substr(start, end - start);
        refused = part == ".." || (end == name.size() && part.empty());
        if (!path.empty()) path += '/';
        path += part;
        refused = refused || systable().files->islink(path);
        start = end + 1;
    }
    return refused ? std::string() : path;
}

void extractentry(ImageContext& context, listentry& entry, const Buffer& data, bool images, imageformat format) {
    if (entry.kind != EntryKind::plain && images) {
        extractimage(context, entry, format);
        return;
    }
    std::string path = extractionpath(entry.name);
    if (path.empty()) fatalerror("couldn't open '%s' for writing", entry.name.c_str());
    std::size_t folder = path.find_last_of('/');
    if (folder != std::string::npos) systable().files->makedirs(path.substr(0, folder));
    if (fileexists(path)) {
        // An existing file is replaced only once the new one is complete.
        durable::SaveFailure failed;
        if (!replacewhole(path, data, &failed))
            fatalreason(failed.error, "couldn't open '%s' for writing", entry.name.c_str());
        return;
    }
    auto out = openfile(path, true);
    if (!out) fatalreason(errno, "couldn't open '%s' for writing", entry.name.c_str());
    if (out->write(data.data(), data.size()) != data.size()) {
        out.reset();
        deletefile(path);
        fatalerror("couldn't write '%s'", path.c_str());
    }
}

bool listpack(const std::string& path) {
    auto pack = openpack(path, 0);
    if (!pack) return false;
    printmsg("Directory '%s'\n", path.c_str());
    for (listentry& e : pack->dir->entries) {
        auto size = listsize(e);
        printentry(e, size.value_or(0));
        closelist(e, false);
    }
    if (pack->dir->container) closelist(*pack->dir->container, true);
    return true;
}

bool extractentries(const std::string& path, const Words& names, bool images, imageformat format) {
    auto pack = openpack(path, 0);
    if (!pack) {
        printmsg("Couldn't load directory '%s'\n", path.c_str());
        return false;
    }
    ImageContext context;
    int written = 0;
    for (listentry& e : pack->dir->entries) {
        if (!namelisted(names, e.name)) continue;
        auto data = loadlist(e);
        if (!data) fatalerror("couldn't open '%s' for reading", e.path.c_str());
        printentry(e, data->size());
        if (e.kind == EntryKind::plain && images) {
            printmsg("Not an image file!\n");
        } else {
            extractentry(context, e, *data, images, format);
            ++written;
        }
        closelist(e, false);
    }
    return written > 0;
}

} // namespace nardex
