// Refpack decoding: literal runs and back-copies of earlier output, with every count checked
// against the input and the declared size before it is used.
#include "codecs/decoders.h"
#include "codecs/fbheader.h"

#include <cstring>

namespace nardex {

namespace {

// Forward copy of earlier output that may overlap itself. The output has decodeslack spare
// bytes behind the declared size, so copies may overshoot by up to 7 bytes.
inline void backcopy(std::uint8_t* out, std::size_t distance, std::size_t count) {
    const std::uint8_t* from = out - distance;
    if (distance >= 8) {
        for (std::size_t i = 0; i < count; i += 8) std::memcpy(out + i, from + i, 8);
    } else if (distance == 1) {
        std::memset(out, from[0], count);
    } else {
        for (std::size_t i = 0; i < count; ++i) out[i] = from[i];
    }
}

} // namespace

std::optional<Buffer> refpackdecode(const std::uint8_t* data, std::size_t length) {
    auto header = readfbheader(data, length);
    if (!header || (header->id & 0xFE) != 0x10) return std::nullopt;
    const std::size_t size = header->size;
    Buffer output(size + decodeslack);
    std::uint8_t* out = output.data();
    std::size_t produced = 0;
    std::size_t pos = header->streamstart;

    for (;;) {
        if (pos >= length) return std::nullopt;
        const std::uint8_t b0 = data[pos];
        std::size_t literals = 0, count = 0, distance = 0;
        bool last = false;
        if (b0 < 0x80) {
            if (length - pos < 2) return std::nullopt;
            const std::uint8_t b1 = data[pos + 1];
            literals = b0 & 3;
            count = ((b0 >> 2) & 7) + 3;
            distance = (std::size_t(b0 & 0x60) << 3) + b1 + 1;
            pos += 2;
        } else if (b0 < 0xC0) {
            if (length - pos < 3) return std::nullopt;
            const std::uint8_t b1 = data[pos + 1], b2 = data[pos + 2];
            literals = b1 >> 6;
            count = (b0 & 0x3F) + 4;
            distance = (std::size_t(b1 & 0x3F) << 8) + b2 + 1;
            pos += 3;
        } else if (b0 < 0xE0) {
            if (length - pos < 4) return std::nullopt;
            const std::uint8_t b1 = data[pos + 1], b2 = data[pos + 2], b3 = data[pos + 3];
            literals = b0 & 3;
            count = (std::size_t(b0 & 0x0C) << 6) + b3 + 5;
            distance = (std::size_t(b0 & 0x10) << 12) + (std::size_t(b1) << 8) + b2 + 1;
            pos += 4;
        } else if (b0 < 0xFC) {
            literals = (std::size_t(b0 & 0x1F) + 1) * 4;
            pos += 1;
        } else {
            literals = b0 & 3;
            last = true;
            pos += 1;
        }
        if (literals > length - pos || literals > size - produced) return std::nullopt;
        std::memcpy(out + produced, data + pos, literals);
        pos += literals;
        produced += literals;
        if (last) break;
        if (count == 0) continue;
        if (distance > produced || count > size - produced) return std::nullopt;
        backcopy(out + produced, distance, count);
        produced += count;
    }
    output.resize(size);
    return output;
}

} // namespace nardex
