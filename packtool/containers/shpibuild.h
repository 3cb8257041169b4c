// SHPI building, the SHPI files' own road of pack editing: a new SHPI file from an existing one
// and a list of image and data files, each replacing an entry or added in front of the entry it is
// modelled on. The records are made by shpi/; the commands "-c", "-r" and "-rp" on top of it,
// which write the new file and print the build's lines, are in commands/.
#pragma once

#include "containers/listentry.h"
#include "images/decodedimage.h"

#include <optional>
#include <string>
#include <vector>

namespace nardex {

// Building flags: compress the new file, write the pictures' own palettes, transparency
// handling (the transparency value or-ed in).
enum ShpiFlags { shpicompress = 1, shpinewpalette = 2, shpitransparency = 4 };

// What a build tells as it goes, each call at the moment it happens, so that whoever prints it
// keeps its lines in order with everything else (a refusal still ends the build through the fatal
// error path). The builder itself prints nothing.
class ShpiBuildReport {
public:
    virtual ~ShpiBuildReport() = default;
    // Before the source is opened.
    virtual void scanningsource() = 0;
    virtual void readinginputs() = 0;
    // One input read and matched to the source; `filesize` is its file's size.
    virtual void inputread(const decodedimage& input, std::size_t filesize) = 0;
    virtual void buildingfile(const std::string& outname) = 0;
    // An input taking the place of the source entry `entry`, or added in front of its model.
    virtual void replacing(const std::string& entry, const decodedimage& input) = 0;
    virtual void adding(const decodedimage& input) = 0;
    // A source entry kept as it is.
    virtual void copying(const std::string& entry) = 0;
    // The counts, and whether the source was stored compressed.
    virtual void built(int copied, int replaced, int added, bool compressed) = 0;

    // The conversion of one picture: the model's attached offset lies past its record, the
    // sizes differ, no palette entry in the source, the external palette is used, the picture's
    // own palette is written, its colours are mapped to the model's palette.
    virtual void corruptpaletteoffset(std::size_t offset, std::size_t recordsize) = 0;
    virtual void sizemismatch(int oldwidth, int oldheight, int newwidth, int newheight) = 0;
    virtual void nopalette() = 0;
    virtual void externalpalette() = 0;
    virtual void newpalette() = 0;
    virtual void remapping() = 0;
};

// One item of a new SHPI file; an item named "----" is the gap before the first record and gets
// no directory entry.
struct shpiitem {
    std::string name;
    Buffer data;
};

// The palette index seen most on the picture's border (corners count twice), when it is seen
// more than (2 × height + 2 × width) / 3 times; else 0.
std::uint8_t guessbackground(const std::uint8_t* indices, int width, int height);

// The bytes of a new SHPI file: header, directory (the gap item left out) and items, each but
// the last padded to a multiple of 4; compressed as one stream with `shpicompress`.
Buffer shpibytes(const std::vector<shpiitem>& items, const std::string& directoryid, int flags);

// Converts one input into the record that replaces or joins `model` (an entry of `directory`).
// `extpalette` is a palette record given with "-pal", or empty.
Buffer convertitem(listentry& model, ListDir& directory, decodedimage& input, int flags, const Buffer& extpalette,
                   ShpiBuildReport& report);

// Reads the inputs: groups of <file> <SHPI name> [<original SHPI name>] from args[first] on,
// matched against the source's entries. Fatal for every refusal, before anything is written.
std::vector<decodedimage> readitems(const std::vector<std::string>& args, std::size_t first, ListDir& source,
                                    ShpiBuildReport& report);

// Builds the new SHPI file in memory from the source directory and the inputs; sets
// `shpicompress` in `flags` when the source was stored compressed.
std::vector<shpiitem> buildshpi(ListDir& source, std::vector<decodedimage>& inputs, const std::string& outname,
                                int& flags, const Buffer& extpalette, ShpiBuildReport& report);

// A new SHPI file, ready to be written.
struct BuiltShpi {
    Buffer bytes;
    std::string outname;
};

// The whole build: opens "directory\args[0]" (without sorting), reads the inputs (from args[1],
// or args[2] when `outname` is empty, args[1] then naming the output) and builds. None when the
// source could not be opened (openpack has said why).
std::optional<BuiltShpi> makeshpi(const std::vector<std::string>& args, const std::string& directory, int flags,
                                  const std::string& outname, const Buffer& extpalette, int transparency,
                                  ShpiBuildReport& report);

} // namespace nardex
