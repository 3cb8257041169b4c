// The command handlers that the command line dispatches to.
#pragma once

#include <string>
#include <vector>

namespace nardex {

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
void updatepack(const std::string& pack, const Words& files, bool compress);
void deletefiles(const std::string& pack, const Words& names);
void replaceimages(const Words& args, bool newpalette, const CommandOptions& options);
void createshpi(const Words& args, int flags, const CommandOptions& options);
void makepatch(const Words& args);
void addfaces(const std::string& gamefolder, const Words& faces, const CommandOptions& options);

} // namespace nardex
