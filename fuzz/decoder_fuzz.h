// The body shared by the decoder fuzz targets: arbitrary bytes go through decompressdata with
// the header's id forced, so every input reaches the one decoder; a decoded buffer must have
// the header's size. Declared sizes stay below 64 KiB so runs spend their time decoding.
#pragma once

#include "codecs/compression.h"

#include <cstdlib>
#include <vector>

inline int fuzzdecoder(std::uint8_t id, const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> input(data, data + size);
    if (input.size() >= 2) {
        input[0] = id;
        input[1] = 0xFB;
    }
    if (input.size() >= 3) input[2] = 0;
    auto out = nardex::decompressdata(input.data(), input.size());
    std::uint32_t declared = 0;
    if (out && (!nardex::compressedsize(input.data(), input.size(), declared) || out->size() != declared)) std::abort();
    return 0;
}
