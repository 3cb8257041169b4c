// The team list file is user-editable text: parsing must take any bytes, and what it reads must
// read back the same after being written out again.
#include "gameformats/teamsfile.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto records = lw::parseTeams(bytes);
    bool quoteFree = true;
    for (const auto& record : records) {
        if (record.name.find_first_of("\"\r\n") != std::string::npos) quoteFree = false;
    }
    // Names that hold no quote or line end survive a write and a read unchanged.
    if (quoteFree && lw::parseTeams(lw::formatTeams(records)) != records) std::abort();
    return 0;
}
