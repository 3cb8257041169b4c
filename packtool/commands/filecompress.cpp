// The whole-file commands "-compress" and "-decompress": read a file, convert it in memory and
// write the result under the name the user gave, through a temporary file beside it.
#include "codecs/compression.h"
#include "commands/handlers.h"
#include "host/host.h"

namespace nardex {

namespace {

bool readsource(const std::string& source, Buffer& data) {
    if (loadfile(source, data)) return true;
    printmsg("couldn't open '%s' for reading\n", source.c_str());
    return false;
}

bool writedestination(const std::string& destination, const Buffer& data) {
    durable::SaveFailure failed;
    if (replacewhole(destination, data, &failed)) return true;
    printmsg("%s",
             withreason(formatted("couldn't open '%s' for writing\n", destination.c_str()), failed.error).c_str());
    return false;
}

} // namespace

bool compressfile(const std::string& source, const std::string& destination) {
    Buffer data;
    if (!readsource(source, data)) return false;
    return writedestination(destination, compressdata(data.data(), data.size()));
}

bool decompressfile(const std::string& source, const std::string& destination) {
    Buffer data;
    if (!readsource(source, data)) return false;
    auto plain = decompressdata(data.data(), data.size());
    if (!plain) fatalerror("file '%s' is not compressed", source.c_str());
    return writedestination(destination, *plain);
}

} // namespace nardex
