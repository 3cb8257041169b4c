// Option words, the command table and the usage text of nardex.
#include "commands/commandline.h"

#include "commands/handlers.h"
#include "host/host.h"

#include <strings.h>

#include <cstring>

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

// One command as called: the word that named it, the words after it (after "-pal <file>" for the
// commands that take it), the run's options and the number its table row passes on.
struct CommandCall {
    const std::string& word;
    Words args;
    CommandOptions& options;
    int code;
};

bool runmakepatch(const CommandCall& c) {
    return makepatch(c.args);
}
bool runpatch(const CommandCall&) {
    printmsg("not implemented yet\n");
    return false;
}
bool runcompress(const CommandCall& c) {
    return compressfile(c.args[0], c.args[1]);
}
bool rundecompress(const CommandCall& c) {
    return decompressfile(c.args[0], c.args[1]);
}
bool runreplace(const CommandCall& c) {
    return replaceimages(c.args, c.code != 0, c.options);
}
bool runcreate(const CommandCall& c) {
    // Every letter of the word counts: 1 compresses the new file, p gives it a new palette.
    int flags = 0;
    for (char ch : c.word) {
        if (ch == '1') flags |= 1;
        if (ch == 'p' || ch == 'P') flags |= 2;
    }
    return createshpi(c.args, flags, c.options);
}
bool runupdate(const CommandCall& c) {
    return updatepack("", c.args[0], tail(c.args, 1), c.code != 0);
}
bool rundelete(const CommandCall& c) {
    return deletefiles("", c.args[0], tail(c.args, 1));
}
bool runfaces(const CommandCall& c) {
    return addfaces(c.args[0], tail(c.args, 1), c.options);
}
bool runlist(const CommandCall& c) {
    return listpack(c.args[0]);
}
// The row's code: 0 the members as they are, else 2 + the image format to write.
bool runextract(const CommandCall& c) {
    return extractentries(c.args[0], tail(c.args, 1), c.code != 0, static_cast<imageformat>(c.code - 2));
}

// One row per command word, in the order the words are tried; the first row whose word matches
// decides. Words compare without regard to case; a prefix row takes every word that begins with
// its form.
struct Command {
    const char* forms[2];
    bool prefix;         // "-c", "-c1", "-cp", ...: any word beginning with the form
    bool palette;        // takes "-pal <file>" before its arguments
    std::size_t minimum; // arguments it needs
    bool (*run)(const CommandCall&);
    int code = 0; // "-rp": new palette; "-p1": compress; extraction: 0 raw, else 2 + image format
};

constexpr Command commands[] = {
    {{"-makepatch"}, false, false, 3, runmakepatch},
    {{"-patch"}, false, false, 1, runpatch},
    {{"-compress"}, false, false, 2, runcompress},
    {{"-decompress"}, false, false, 2, rundecompress},
    {{"-r"}, false, true, 3, runreplace, 0},
    {{"-rp"}, false, true, 3, runreplace, 1},
    {{"-c"}, true, true, 4, runcreate},
    {{"-p"}, false, false, 2, runupdate, 0},
    {{"-p1"}, false, false, 2, runupdate, 1},
    {{"-d"}, false, false, 1, rundelete},
    {{"-face"}, false, false, 2, runfaces},
    {{"-list", "-l"}, false, false, 1, runlist},
    {{"-unpack", "-u"}, false, false, 1, runextract, 0},
    {{"-extract", "-e"}, false, false, 1, runextract, 7}, // taken as PNG
    {{"-extractbmp", "-ebmp"}, false, false, 1, runextract, 2},
    {{"-extractgif", "-egif"}, false, false, 1, runextract, 3},
    {{"-extractjpg", "-ejpg"}, false, false, 1, runextract, 5},
    {{"-extractpcx", "-epcx"}, false, false, 1, runextract, 6},
    {{"-extractpng", "-epng"}, false, false, 1, runextract, 7},
};

bool matches(const Command& command, const std::string& word) {
    for (const char* form : command.forms) {
        if (!form) continue;
        if (command.prefix ? strncasecmp(word.c_str(), form, std::strlen(form)) == 0 : same(word, form)) return true;
    }
    return false;
}

// What became of a command line: run (and whether it did what it was asked), or not a command
// with its minimum words.
enum class Outcome { done, failed, unknown };

Outcome dispatch(const Words& words, CommandOptions& options) {
    const std::string& word = words[1];
    for (const Command& command : commands) {
        if (!matches(command, word)) continue;
        std::size_t start = 2;
        if (command.palette) {
            // The palette file is read even when the command then lacks its words.
            const PalResult pal = takepalette(words, options);
            if (pal.quit) return Outcome::failed;
            start = pal.start;
        }
        if (start > words.size() || words.size() - start < command.minimum) return Outcome::unknown;
        return command.run({word, tail(words, start), options, command.code}) ? Outcome::done : Outcome::failed;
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
