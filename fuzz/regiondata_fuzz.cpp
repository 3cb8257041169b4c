// Region files come from the program folder and may be anything: decoding must never read out of
// bounds, and whatever it accepts must encode back to the same bytes (bounding box aside).
#include "gameformats/regiondata.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto rects = lw::decodeRegionData(data, size);
    if (rects) {
        const auto again = lw::encodeRegionData(*rects);
        if (again.size() != size || std::memcmp(again.data(), data, 12) != 0 ||
            std::memcmp(again.data() + 32, data + 32, size - 32) != 0) {
            std::abort();
        }
    }
    return 0;
}
