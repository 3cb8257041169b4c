// Fuzzes the huffman decoder through decompressdata (header id 0x30 FB).
#include "decoder_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzzdecoder(0x30, data, size);
}
