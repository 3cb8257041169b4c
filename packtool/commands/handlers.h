// The command handlers that the command line dispatches to.
#pragma once

#include "host/files.h"

#include <string>
#include <vector>

namespace nardex {

struct listentry;
struct ImageContext;

using Words = std::vector<std::string>;

// Process-wide command options besides those of hostdata().
struct CommandOptions {
    int transmode = 4;          // "-notrans" sets 0
    bool palloaded = false;     // "-pal" read a palette file
    std::vector<unsigned char> extpalette; // up to 2000 bytes of that file
};

void listpack(const std::string& path);
void extractentries(const std::string& path, const Words& names, bool images, int imageformat);
void compressfile(const std::string& source, const std::string& destination);
void decompressfile(const std::string& source, const std::string& destination);
// One extracted entry: an image entry under an image command goes to extractimage, anything
// else is written raw as a file named like the entry (subfolders created, names that are
// absolute or climb out with ".." refused).
void extractentry(ImageContext& context, listentry& entry, const Buffer& data, bool images, int imageformat);
// Image extraction of one image entry (kind not plain) in the given image format code: loads the
// picture (loadimage) and writes it with the entry's name (writeimage); owned by the image side.
// The context carries the run's first palette from one entry to the next.
void extractimage(ImageContext& context, listentry& entry, int imageformat);
// The relative file path for an entry name ("\" and "/" both separate folders), or empty when
// the name is absolute or has a ".." part.
std::string extractionpath(const std::string& name);
void updatepack(const std::string& pack, const Words& files, bool compress);
void deletefiles(const std::string& pack, const Words& names);
void replaceimages(const Words& args, bool newpalette, const CommandOptions& options);
void createshpi(const Words& args, int flags, const CommandOptions& options);
void makepatch(const Words& args);
void addfaces(const std::string& gamefolder, const Words& faces, const CommandOptions& options);

} // namespace nardex
