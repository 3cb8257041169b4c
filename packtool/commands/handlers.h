// The command handlers that the command line dispatches to.
#pragma once

#include "host/durablesave.h"
#include "host/files.h"
#include "images/imageformat.h"

#include <functional>
#include <string>
#include <vector>

namespace nardex {

struct listentry;
struct ImageContext;
struct BuiltShpi;
class ReplacementFile;

using Words = std::vector<std::string>;

// Process-wide command options besides those of hostdata().
struct CommandOptions {
    int transmode = 4;                     // "-notrans" sets 0
    bool palloaded = false;                // "-pal" read a palette file
    std::vector<unsigned char> extpalette; // up to 2000 bytes of that file
};

// Every command gives false when it did not do what it was asked (its line is printed: a pack
// that could not be scanned, an input that could not be opened, nothing matched, a command not
// built); failures that end the run are fatal errors.
bool listpack(const std::string& path);
// False also when no entry was written (no name matched, or no matched entry was an image).
bool extractentries(const std::string& path, const Words& names, bool images, imageformat format);
bool compressfile(const std::string& source, const std::string& destination);
bool decompressfile(const std::string& source, const std::string& destination);
// One extracted entry: an image entry under an image command goes to extractimage, anything
// else is written raw as a file named like the entry (subfolders created, names that are
// absolute or climb out with ".." refused).
void extractentry(ImageContext& context, listentry& entry, const Buffer& data, bool images, imageformat format);
// Image extraction of one image entry (kind not plain) in the given image format code: loads the
// picture (loadimage) and writes it with the entry's name (writeimage); owned by the image side.
// The context carries the run's first palette from one entry to the next.
void extractimage(ImageContext& context, listentry& entry, imageformat format);
// The relative file path for an entry name ("\" and "/" both separate folders), or empty when
// the name is absolute or has a ".." part, or a symbolic link already lies at the path or at a
// folder on the way to it (extraction never writes through one).
std::string extractionpath(const std::string& name);
// Writes `data` over `path` through a temporary file beside it; false (nothing changed) when
// the file cannot be opened for writing or cannot replace `path`, with the step and the system's
// error in `failure` when it is given. A failed write is fatal.
bool replacewhole(const std::string& path, const Buffer& data, durable::SaveFailure* failure = nullptr);
// The same with the bytes `fill` writes into the file.
bool replacewith(const std::string& path, const std::function<void(ReplacementFile&)>& fill,
                 durable::SaveFailure* failure = nullptr);
// "-p"/"-p1" and "-d" on the pack named by folder prefix and pack name ("%s%s", with a "/"
// between when the prefix does not end with "\", "/" or ":"; the command line gives an empty
// prefix). Each holds the pack's change lock from before its first read until the new pack is in
// place. The update replaces the member named like each file's whole name, else like its base
// name, and adds the others; "-p1" compresses what it puts in.
bool updatepack(const std::string& prefix, const std::string& pack, const Words& files, bool compress);
// The update after its checks, with the bytes `content` gives for each file; also used by "-r"
// for an SHPI file inside a pack. The caller holds the pack's change lock.
bool updatemembers(const std::string& path, const Words& files,
                   const std::function<Buffer(const std::string&)>& content, bool compress);
bool deletefiles(const std::string& prefix, const std::string& pack, const Words& names);
// Writes a new SHPI file through a temporary file beside `path` and prints "%s successfully
// created" with its output name.
void writeshpi(const BuiltShpi& shpi, const std::string& path);
bool replaceimages(const Words& args, bool newpalette, const CommandOptions& options);
bool createshpi(const Words& args, int flags, const CommandOptions& options);
bool makepatch(const Words& args);
bool addfaces(const std::string& gamefolder, const Words& faces, const CommandOptions& options);

} // namespace nardex
