// The commands "-c" (a new SHPI file built from an existing one) and "-r"/"-rp" (images replaced
// in an SHPI file, which is written back over itself or into the pack that holds it).
#include "commands/handlers.h"
#include "commands/shpibuildlines.h"
#include "containers/packedit.h"
#include "host/host.h"

#include <strings.h>

namespace nardex {

namespace {

Buffer externalpalette(const CommandOptions& options) {
    return options.palloaded ? Buffer(options.extpalette.begin(), options.extpalette.end()) : Buffer{};
}

// The part before the last "\" or "/" (empty when there is none).
std::string cutlast(const std::string& path) {
    const std::size_t cut = path.find_last_of("\\/");
    return cut == std::string::npos ? std::string() : path.substr(0, cut);
}

} // namespace

void writeshpi(const BuiltShpi& shpi, const std::string& path) {
    try {
        ReplacementFile out(path);
        out.write(shpi.bytes);
        out.commit();
    } catch (const SaveError& e) {
        // Only a new file already in place whose folder could not be flushed is told otherwise.
        if (e.failure.step == durable::SaveStep::flushFolder) throw;
        fatalreason(e.failure.error, "couldn't open '%s' for writing\n", path.c_str());
    }
    printlog("%s successfully created\n", shpi.outname.c_str());
}

bool createshpi(const Words& args, int flags, const CommandOptions& options) {
    // The new file may be the one read: no other change of it may come in between.
    const durable::ChangeLock lock = lockforchange(args[1]);
    ShpiBuildLines lines;
    std::optional<BuiltShpi> shpi = makeshpi(args, "", flags, "", externalpalette(options), options.transmode, lines);
    if (!shpi) return false;
    writeshpi(*shpi, shpi->outname);
    return true;
}

bool replaceimages(const Words& args, bool newpalette, const CommandOptions& options) {
    const std::string& path = args[0];
    const std::string prefix = cutlast(path);
    const std::string name = prefix.empty() ? path : path.substr(prefix.size() + 1);
    // The pack holding the file: the longest prefix that is a file.
    std::string pack = prefix;
    while (!pack.empty() && !fileexists(pack)) pack = cutlast(pack);
    // Only a pack that holds the SHPI file directly is rewritten.
    if (!pack.empty() && pack != prefix)
        fatalerror("'%s': SHPI file inside a nested pack is not supported", path.c_str());
    // The file changed is read first: no other change of it may come in between.
    const durable::ChangeLock lock = lockforchange(pack.empty() ? path : pack);
    ShpiBuildLines lines;
    std::optional<BuiltShpi> shpi =
        makeshpi(args, "", newpalette ? shpinewpalette : 0, name, externalpalette(options), options.transmode, lines);
    if (!shpi) return false;
    if (!pack.empty()) {
        printlog("%s successfully created\n", name.c_str());
        printlog("updating packfile '%s'\n", pack.c_str());
        return updatemembers(
            pack, {name}, [&](const std::string&) { return shpi->bytes; }, false);
    }
    writeshpi(*shpi, path);
    if (strcasecmp(path.c_str(), name.c_str()) != 0) printlog("%s updated\n", path.c_str());
    return true;
}

} // namespace nardex
