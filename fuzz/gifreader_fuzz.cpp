// Fuzz target for the GIF reader.
#include "imagefuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return nardex::fuzzreader(nardex::decodegif, data, size);
}
