// Fuzzes the btree decoder through decompressdata (header id 0x46 FB).
#include "decoder_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzzdecoder(0x46, data, size);
}
