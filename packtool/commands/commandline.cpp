// Option words, the command table and the usage text of nardex.
#include "commands/commandline.h"

#include "commands/handlers.h"
#include "host/host.h"

#include <strings.h>

#include <exception>
#include <new>

namespace nardex {

namespace {

bool same(const std::string& a, const char* b) {
    return strcasecmp(a.c_str(), b) == 0;
}

void printusage() {
    std::string text = "\n";
    text += formatted(" NARDEX %s (%s) BMP/GIF/JPG/PCX/PNG<->EA-SHPI converter by\n", getversion().c_str(),
                      getbuilddate().c_str());
    text += " the Loomwright 2004 team\n";
    text += "\n";
    for (const char* line : {
             "*replace images:\n",
             "  -r(p) (-real) (-pal <palfile>) <path> <img1> <SHPI1> <img2> <SHPI2> ...\n",
             "*create new SHPI-file and replace images:\n",
             "  -c(p) (-real) (-pal <palfile>) <path> <SHPI-file> <img1> <SHPI1> ...\n",
             "*update pack file:\n",
             "  -p (-real) <pack file> <file1> <file2> ...\n",
             "*delete file(s) inside pack file:\n",
             "  -d <path> name1 name2...\n",
             "*list pack file contents:\n",
             "  -l <pack-file path>\n",
             "*extract and decompress images from pack file:\n",
             "  -e(gif/bmp/jpeg/pcx/png) <pack file path> (<name1> <name2> ...)\n",
             "*extract and decompress data from pack file:\n",
             "  -u <pack-file path> (<name1> <name2> ...)\n",
             "*compress/decompress file:\n",
             "  -de/compress (-real) <source file> <destination file>\n",
             "*add new NHL'98/'99 face(s):\n",
             "  -face <game basedir> <face number> <another face number> ...\n",
         })
        text += line;
    printraw(text);
}

// The eight extraction commands by index; index 4 has none, "-extract" is taken as PNG.
struct ExtractOption {
    const char* longform;
    const char* shortform;
};
const ExtractOption extractopts[8] = {
    {"-unpack", "-u"},  {"-extract", "-e"},       {"-extractbmp", "-ebmp"}, {"-extractgif", "-egif"},
    {nullptr, nullptr}, {"-extractjpg", "-ejpg"}, {"-extractpcx", "-epcx"}, {"-extractpng", "-epng"},
};

Words tail(const Words& words, std::size_t from) {
    return from < words.size() ? Words(words.begin() + static_cast<long>(from), words.end()) : Words{};
}

// "-pal <file>" right after -r/-rp/-c: reads the palette file and gives where the arguments start.
// A missing palette file ends the run after its message.
struct PalResult {
    std::size_t start;
    bool quit;
};

PalResult takepalette(const Words& words, CommandOptions& options) {
    if (words.size() > 2 && same(words[2], "-pal")) {
        if (words.size() < 4) return {4, false};
        auto f = openfile(words[3], false);
        if (!f) {
            printmsg("couldn't open palette file '%s'\n", words[3].c_str());
            return {4, true};
        }
        options.extpalette.assign(2000, 0);
        f->read(options.extpalette.data(), options.extpalette.size());
        options.palloaded = true;
        return {4, false};
    }
    return {2, false};
}

// What became of a command line: run (and whether it did what it was asked), or not a command
// with its minimum words.
enum class Outcome { done, failed, unknown };

Outcome ran(bool ok) {
    return ok ? Outcome::done : Outcome::failed;
}

Outcome dispatch(const Words& words, CommandOptions& options) {
    const std::size_t count = words.size();
    const std::string& cmd = words[1];
    if (same(cmd, "-makepatch")) {
        // The patch maker needs its three words: info file, patch file and folder.
        if (count < 5) return Outcome::unknown;
        return ran(makepatch(tail(words, 2)));
    }
    if (same(cmd, "-patch")) {
        printmsg("not implemented yet\n");
        return Outcome::failed;
    }
    if (same(cmd, "-compress") || same(cmd, "-decompress")) {
        if (count < 4) return Outcome::unknown;
        return ran(same(cmd, "-compress") ? compressfile(words[2], words[3]) : decompressfile(words[2], words[3]));
    }
    if (same(cmd, "-r") || same(cmd, "-rp")) {
        PalResult pal = takepalette(words, options);
        if (pal.quit) return Outcome::failed;
        if (pal.start > count || count - pal.start < 3) return Outcome::unknown;
        return ran(replaceimages(tail(words, pal.start), same(cmd, "-rp"), options));
    }
    if (cmd.size() >= 2 && cmd[0] == '-' && (cmd[1] == 'c' || cmd[1] == 'C')) {
        PalResult pal = takepalette(words, options);
        if (pal.quit) return Outcome::failed;
        if (pal.start > count || count - pal.start < 4) return Outcome::unknown;
        int flags = 0;
        for (char c : cmd) {
            if (c == '1') flags |= 1;
            if (c == 'p' || c == 'P') flags |= 2;
        }
        return ran(createshpi(tail(words, pal.start), flags, options));
    }
    if (same(cmd, "-p") || same(cmd, "-p1")) {
        if (count < 4) return Outcome::unknown;
        return ran(updatepack(words[2], tail(words, 3), same(cmd, "-p1")));
    }
    if (same(cmd, "-d")) return ran(deletefiles(words[2], tail(words, 3)));
    if (same(cmd, "-face")) {
        if (count < 4) return Outcome::unknown;
        return ran(addfaces(words[2], tail(words, 3), options));
    }
    if (same(cmd, "-list") || same(cmd, "-l")) return ran(listpack(words[2]));
    for (int i = 0; i < 8; ++i) {
        const ExtractOption& opt = extractopts[i];
        if (!opt.longform || !(same(cmd, opt.longform) || same(cmd, opt.shortform))) continue;
        int index = i == 1 ? 7 : i;
        return ran(extractentries(words[2], tail(words, 3), index != 0, static_cast<imageformat>(index - 2)));
    }
    return Outcome::unknown;
}

ExitStatus runwords(const std::vector<std::string>& argv) {
    Words words;
    CommandOptions options;
    for (std::size_t i = 0; i < argv.size(); ++i) {
        if (i > 0 && same(argv[i], "-real"))
            hostdata().realcompression = true;
        else if (i > 0 && same(argv[i], "-notrans"))
            options.transmode = 0;
        else
            words.push_back(argv[i]);
    }
    if (words.size() < 3) {
        // Asked for nothing, the tool only shows its usage; a command without its words failed.
        printusage();
        return argv.size() <= 1 ? ExitStatus::ok : ExitStatus::usage;
    }
    try {
        switch (dispatch(words, options)) {
        case Outcome::done: return ExitStatus::ok;
        case Outcome::failed: return ExitStatus::failed;
        case Outcome::unknown: break;
        }
        printraw("\nunknown command or not enough parameters\n");
        return ExitStatus::usage;
    } catch (const FatalError& e) {
        printraw(fatalbanner(e.what()));
        return ExitStatus::failed;
    } catch (const std::bad_alloc&) {
        // A huge count in an input: the tool ends as on any fatal error, never by an abort.
        printraw(fatalbanner("not enough memory"));
        return ExitStatus::failed;
    } catch (const std::exception& e) {
        // Thread creation, a corrupt directory a scanner let through, and the like.
        printraw(fatalbanner(e.what()));
        return ExitStatus::failed;
    }
}

} // namespace

int runcommandline(const std::vector<std::string>& words) {
    return static_cast<int>(runwords(words));
}

} // namespace nardex
