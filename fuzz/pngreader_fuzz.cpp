// Fuzz target for the PNG reader.
#include "imagefuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return nardex::fuzzreader(nardex::decodepng, data, size);
}
