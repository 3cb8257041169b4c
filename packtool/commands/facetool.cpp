// The face tool: finding the game and the pictures, the face file names, the face palette, and
// the three steps that build face files and put them into the game's packs.
#include "commands/facetool.h"

#include "commands/handlers.h"
#include "commands/shpibuildlines.h"
#include "commands/smallface.h"
#include "containers/packedit.h"
#include "containers/scanners.h"
#include "host/caseless.h"
#include "host/host.h"
#include "images/decodedimage.h"

#include <cstdlib>
#include <utility>

namespace nardex {

namespace {

// The path of a game file under the game folder as found on disk, or as spelled when it is not
// there (whoever opens it then reports it missing).
std::string gamepath(const std::string& gamefolder, const std::string& relative) {
    if (std::optional<std::string> found = findcaseless(gamefolder, relative)) return *found;
    if (gamefolder.empty()) return relative;
    return gamefolder.back() == '/' ? gamefolder + relative : gamefolder + "/" + relative;
}

// createshpi for one face file, written in the current folder under the list's second name.
void buildface(const std::vector<std::string>& args, int flags, const Buffer& palette, int transparency) {
    ShpiBuildLines lines;
    std::optional<BuiltShpi> shpi = makeshpi(args, "", flags, "", palette, transparency, lines);
    if (!shpi) fatalerror("createshpi failed");
    writeshpi(*shpi, shpi->outname);
}

// The face files built in one step go into their pack; false when there were none or the pack
// could not be scanned.
bool updatefacepack(const std::string& pack, const std::vector<std::string>& files) {
    const bool updated = !files.empty() && updatepack("", pack, files, false);
    printlog("\n");
    return updated;
}

// The size a small photo is made in: fixed for NHL 98 and 99, face 1's small photo for the later
// games.
std::pair<int, int> smallphotosize(FaceVersion version, const std::string& model, const std::string& entry) {
    if (version == FaceVersion::nhl98) return {52, 74};
    if (version == FaceVersion::nhl99) return {36, 43};
    if (std::optional<OpenedPack> pack = openpack(model, 0))
        for (const listentry& e : pack->dir->entries)
            if (samename(e.name, entry) && e.width > 0 && e.height > 0 &&
                static_cast<long>(e.width) * e.height <= maxpicturepixels)
                return {e.width, e.height};
    fatalerror("no small photo size in '%s'", model.c_str());
}

bool addgamefaces(const FacePack& game, const FaceScan& scan, const CommandOptions& options) {
    printlog("updating game faces... (%s\\%s)\n", game.folder.c_str(), game.file.c_str());
    const std::string model = game.path + "\\FAC00001.FSH";
    std::vector<std::string> files;
    for (const FacePictures& face : scan.faces) {
        if (!face.game) continue;
        const FaceNamePair names = *facenames(facegame, game.version, face.number);
        buildface({model, names.file, *face.game, names.entry}, shpitransparency, {}, options.transmode);
        if (game.version == FaceVersion::nhl99) {
            // The second face rebuilds the file just written, mapped to the face palette.
            const FaceNamePair second = *facenames(facegame | facesecond, game.version, face.number);
            buildface({names.file, second.file, *face.game, second.entry}, shpitransparency, facepalette(),
                      options.transmode);
        }
        files.push_back(names.file);
    }
    return updatefacepack(game.path, files);
}

// The large or the small photos; a missing small photo is made from the large one.
bool addphotos(const FacePack& game, int kind, const std::string& gamefolder, const FaceScan& scan,
               const CommandOptions& options) {
    const bool large = kind == facelarge;
    printlog(large ? "updating large faces... (PHOTOS\\BPHOTO.VIV)\n"
                   : "updating small faces... (PHOTOS\\SPHOTO.VIV)\n");
    const std::string pack = gamepath(gamefolder, large ? "PHOTOS/BPHOTO.VIV" : "PHOTOS/SPHOTO.VIV");
    const FaceNamePair model = *facenames(kind, game.version, 1);
    const std::string modelpath = pack + "\\" + model.file;
    std::optional<std::pair<int, int>> smallsize;
    std::vector<std::string> files;
    for (const FacePictures& face : scan.faces) {
        std::optional<std::string> picture = large ? face.large : face.small;
        if (!large && !picture) {
            const std::string smallname = formatted("S%04ld", face.number);
            if (!face.large) {
                // Nothing to make it from: this number goes without a small photo.
                if (!face.smallwarned) printlog("WARNING: couldn't open small face (%s)\n", smallname.c_str());
                continue;
            }
            if (!smallsize) smallsize = smallphotosize(game.version, modelpath, model.entry);
            makesmallface(smallname, *face.large, smallsize->first, smallsize->second);
            picture = findimagefile(smallname);
        }
        if (!picture) continue;
        const FaceNamePair names = *facenames(kind, game.version, face.number);
        buildface({modelpath, names.file, *picture, names.entry, model.entry}, shpinewpalette | shpitransparency, {},
                  options.transmode);
        files.push_back(names.file);
    }
    return updatefacepack(pack, files);
}

} // namespace

std::optional<FaceNamePair> facenames(int kind, FaceVersion version, long number) {
    if (version != FaceVersion::nhl98 && version != FaceVersion::nhl99 && version != FaceVersion::nhl2000 &&
        version != FaceVersion::nhl2001)
        return std::nullopt;
    const bool old = version == FaceVersion::nhl98;
    switch (kind) {
    case facegame: return FaceNamePair{formatted("FAC%05ld.FSH", number), old ? "face" : "FAC1"};
    case facegame | facesecond:
        if (version != FaceVersion::nhl99) return std::nullopt;
        return FaceNamePair{formatted("FAC%05ld.FSH", number), "FAC8"};
    case facelarge:
    case facesmall: {
        if (!old) return FaceNamePair{formatted("%04ld.fsh", number), formatted("%04ld", number)};
        const char letter = kind == facelarge ? 'L' : 'S';
        if (number >= 1000) return FaceNamePair{formatted("%c%04ld.FSH", letter, number), formatted("%04ld", number)};
        return FaceNamePair{formatted("%c%03ld.FSH", letter, number),
                            formatted("%c%03ld", letter + ('a' - 'A'), number)};
    }
    default: return std::nullopt;
    }
}

std::optional<FacePack> findfacepack(const std::string& gamefolder) {
    static const FacePack games[] = {
        {FaceVersion::nhl98, "required", "FACES.VIV", ""},
        {FaceVersion::nhl99, "gamedata", "FACES99.VIV", ""},
        {FaceVersion::nhl2000, "gamedata", "FACES00.VIV", ""},
        {FaceVersion::nhl2001, "gamedata", "FACES01.VIV", ""},
    };
    for (const FacePack& game : games) {
        std::optional<std::string> path = findcaseless(gamefolder, game.folder + "/" + game.file);
        if (!path || !fileexists(*path)) continue;
        FacePack found = game;
        found.path = *path;
        return found;
    }
    return std::nullopt;
}

std::optional<std::string> findimagefile(const std::string& name) {
    for (const char* extension : {".png", ".pcx", ".jpg", ".gif", ".bmp"})
        if (fileexists(name + extension)) return name + extension;
    return std::nullopt;
}

FaceScan scanfaces(const std::vector<std::string>& numbers) {
    FaceScan scan;
    for (const std::string& text : numbers) {
        if (text.size() > 4) fatalerror("too long filename ('%s')\n", text.c_str());
        FacePictures& face = scan.faces.emplace_back();
        face.number = std::strtol(text.c_str(), nullptr, 10);
        const std::string large = formatted("L%04ld", face.number);
        const std::string small = formatted("S%04ld", face.number);
        const std::string game = formatted("G%04ld", face.number);
        face.large = findimagefile(large);
        if (face.large)
            scan.flags |= flaglarge;
        else
            printlog("WARNING: couldn't open large face (%s)\n", large.c_str());
        face.small = findimagefile(small);
        if (face.small || (scan.flags & flaglarge)) {
            scan.flags |= flagsmall;
        } else {
            printlog("WARNING: couldn't open small face (%s)\n", small.c_str());
            face.smallwarned = true;
        }
        face.game = findimagefile(game);
        if (face.game)
            scan.flags |= flaggame;
        else
            printlog("WARNING: couldn't open game face (%s)\n", game.c_str());
    }
    return scan;
}

Buffer facepalette() {
    // Each ramp runs through its given entries (index within the ramp, red, green, blue), straight
    // between them.
    struct Knot {
        int index;
        int red, green, blue;
    };
    static const std::vector<std::vector<Knot>> ramps = {
        {{0, 0, 0, 0}, {1, 8, 8, 8}, {11, 89, 89, 89}, {31, 255, 255, 255}},
        {{0, 56, 40, 16}, {31, 246, 194, 174}},
        {{0, 72, 48, 32}, {31, 240, 200, 170}},
        {{0, 105, 56, 56}, {31, 250, 190, 190}},
        {{0, 40, 24, 16}, {31, 210, 160, 130}},
        {{0, 96, 64, 40}, {31, 255, 220, 190}},
        {{0, 64, 40, 24}, {31, 230, 180, 140}},
        {{0, 89, 80, 72}, {31, 250, 226, 210}},
    };
    Buffer record = {0x24, 0, 0, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0};
    for (const std::vector<Knot>& ramp : ramps) {
        for (int i = 0; i < 32; ++i) {
            std::size_t k = 0;
            while (k + 2 < ramp.size() && ramp[k + 1].index <= i) ++k;
            const Knot& a = ramp[k];
            const Knot& b = ramp[k + 1];
            const int span = b.index - a.index;
            auto at = [&](int from, int to) {
                return static_cast<std::uint8_t>((from * (b.index - i) + to * (i - a.index) + span / 2) / span);
            };
            record.push_back(at(a.red, b.red));
            record.push_back(at(a.green, b.green));
            record.push_back(at(a.blue, b.blue));
        }
    }
    return record;
}

bool addfaces(const std::string& gamefolder, const Words& faces, const CommandOptions& options) {
    const std::optional<FacePack> game = findfacepack(gamefolder);
    if (!game) fatalerror("can't find face files, wrong directory?");
    FaceScan scan = scanfaces(faces);
    if (scan.flags == 0) {
        printlog("no files found, exiting..\n");
        return false;
    }
    // The later games take photos only.
    if (game->version == FaceVersion::nhl2000 || game->version == FaceVersion::nhl2001) scan.flags &= ~flaggame;
    // Done when every step that runs puts its faces into its pack.
    bool done = scan.flags != 0;
    if (scan.flags & flaggame) done = addgamefaces(*game, scan, options) && done;
    if (scan.flags & flaglarge) done = addphotos(*game, facelarge, gamefolder, scan, options) && done;
    if (scan.flags & (flagsmall | flaglarge)) done = addphotos(*game, facesmall, gamefolder, scan, options) && done;
    return done;
}

} // namespace nardex
