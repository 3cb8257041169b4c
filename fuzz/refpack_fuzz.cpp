// Fuzzes the refpack decoder through decompressdata (header id 0x10 FB).
#include "decoder_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzzdecoder(0x10, data, size);
}
