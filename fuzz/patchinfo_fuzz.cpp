// The patch-infofile is the user's text: any bytes must read without fault, and no pack line it
// gives may hold a line break or be a comment.
#include "commands/patchinfo.h"
#include "host/host.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const nardex::PatchInfo info = nardex::readpatchinfo(std::string(reinterpret_cast<const char*>(data), size));
        for (const std::string& pack : info.packs)
            if (pack.find_first_of("\r\n") != std::string::npos || pack.empty() || pack[0] == ';' || pack[0] == '#')
                std::abort();
    } catch (const nardex::FatalError&) {}
    return 0;
}
