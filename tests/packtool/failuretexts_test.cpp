// What nardex says when a file it writes cannot be made, written or put in place, or an old pack
// reads short: the command's own message, then the system's reason where there is one. Faults
// come from the durable save's file layer or from real conditions (a folder in the way); every
// file stays as it was and no temporary file is left.
#include "faultlayer.h"
#include "imagefixtures.h"
#include "packfixtures.h"
#include "testhost.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>

using namespace nardex;
using namespace nardex::test;
using namespace std::string_literals;
namespace fs = std::filesystem;

namespace {

// Every file of the folder (not folders) with its bytes.
std::map<std::string, std::string> filesof(const fs::path& dir) {
    std::map<std::string, std::string> out;
    // Keys are paths relative to the folder. Comparing two such maps shows an added, a removed and
    // a changed file alike, while folders put in the way are left out.
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file()) out[e.path().lexically_relative(dir).string()] = readbytes(e.path().string());
    return out;
}

// A file with one truecolour record of 2 × 1 pixels: four bytes each, eight in all.
std::string kitfsh() {
    return shpifile("GIMX", {{"0000", shpirecord(0x7D, 2, 1, std::string(8, '\x40'))}});
}

// A 2 × 1 truecolour BMP, the size of kit.fsh's "0000".
std::string picture() {
    return bmpfile(BmpSpec{40, 24, 2, 1, 0, 0, false, {0x10, 0x20, 0x30, 0x40, 0x50, 0x60}});
}

// Every case starts from the same three files in a new folder, optionally adds an obstacle or a
// fault, runs one command and expects status 1, the exact message and unchanged files.
TEST(FailureTexts, EachCommandSaysWhatFailedAndWhy) {
    // Two members, so that deleting "b.o" still leaves "a.o" to be copied from the old pack, which
    // is where the short read strikes.
    const std::string pack = bigpack({{"a.o", std::string(5000, 'a')}, {"b.o", std::string(7000, 'b')}});
    const auto packfiles = [&] {
        writebytes("p.big", pack);
        writebytes("kit.fsh", kitfsh());
        writebytes("pic.bmp", picture());
    };
    struct Case {
        const char* what;
        std::function<void()> more; // beyond packfiles()
        std::vector<std::string> args;
        std::optional<FaultStep> fault;
        // Some messages end in a line break of their own. The check adds one more, so for these
        // the output must have an empty line after the message, and for the others just the end of
        // the line.
        std::string message; // the fatal line after "-- "
    };
    // The system's reason follows from the failing step: createTemp gives "Permission denied",
    // rename "Invalid cross-device link" and write "No space left on device". A short read returns
    // 0 bytes and sets no error number, so its message has no reason. With a folder in the way no
    // fault is needed, as the real file system refuses.
    const std::vector<Case> cases = {
        {"-d, the old pack reads short",
         {},
         {"-d", "p.big", "b.o"},
         FaultStep::read,
         "read error while reading from packfile\n"},
        {"-p, the old pack reads short",
         {},
         {"-p", "p.big", "pic.bmp"},
         FaultStep::read,
         "read error while reading from packfile\n"},
        {"-r, no temporary file beside the file",
         {},
         {"-r", "kit.fsh", "pic.bmp", "0000"},
         FaultStep::createTemp,
         "couldn't open 'kit.fsh' for writing: Permission denied\n"},
        {"-r, the new file cannot take its place",
         {},
         {"-r", "kit.fsh", "pic.bmp", "0000"},
         FaultStep::rename,
         "couldn't open 'kit.fsh' for writing: Invalid cross-device link\n"},
        {"-r, the disk is full",
         {},
         {"-r", "kit.fsh", "pic.bmp", "0000"},
         FaultStep::write,
         "couldn't open 'kit.fsh' for writing: No space left on device\n"},
        {"-c, a folder holds the output's name",
         [] { fs::create_directory("new.fsh"); },
         {"-c", "kit.fsh", "new.fsh", "pic.bmp", "0000"},
         std::nullopt,
         "couldn't open 'new.fsh' for writing: Is a directory\n"},
        {"-ebmp, a folder holds the picture's name",
         [] { fs::create_directory("0000.bmp"); },
         {"-ebmp", "kit.fsh", "0000"},
         std::nullopt,
         "image '0000' write failed: Is a directory"},
        {"-epng, the disk is full",
         {},
         {"-epng", "kit.fsh", "0000"},
         FaultStep::write,
         "image '0000' write failed: No space left on device"},
        {"-epcx, no temporary file beside the picture",
         {},
         {"-epcx", "kit.fsh", "0000"},
         FaultStep::createTemp,
         "image '0000' write failed: Permission denied"},
        {"-u, a folder holds the member's name",
         [] { fs::create_directory("a.o"); },
         {"-u", "p.big", "a.o"},
         std::nullopt,
         "couldn't open 'a.o' for writing: Is a directory"},
        {"-u over a file that cannot be replaced",
         [] { writebytes("a.o", "older"); },
         {"-u", "p.big", "a.o"},
         FaultStep::rename,
         "couldn't open 'a.o' for writing: Invalid cross-device link"},
        {"-u over a file, the disk is full",
         [] { writebytes("a.o", "older"); },
         {"-u", "p.big", "a.o"},
         FaultStep::write,
         "couldn't write 'a.o': No space left on device"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        // Must come before the files are made, since both packfiles() and the case's extra step
        // use bare names.
        ScopedCwd cwd(dir.path());
        packfiles();
        if (c.more) c.more();
        // Taken after the extra step, so that an older "a.o" counts as part of the state to be
        // kept.
        const auto before = filesof(dir.path());
        // The layer is declared before the guard that installs it, so it outlives the guard. Both
        // stay until the case ends and so cover the whole command.
        std::optional<FaultLayer> layer;
        std::optional<durable::ScopedFileLayer> installed;
        if (c.fault) {
            layer.emplace(*c.fault);
            installed.emplace(*layer);
        }
        std::string out;
        EXPECT_EQ(runnardex(c.args, out), 1) << out;
        EXPECT_NE(out.find("-- " + c.message + "\n"), std::string::npos) << out;
        // A leftover temporary file would be an extra key in the map, and a half-written target a
        // different value.
        EXPECT_EQ(filesof(dir.path()), before) << "a file changed or a temporary file stayed";
    }
}

} // namespace
