// Fuzz target for the IFF ILBM reader.
#include "imagefuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return nardex::fuzzreader(nardex::decodeilbm, data, size);
}
