// Refpack decoding: literal runs and back-copies of earlier output, with every count checked
// against the input and the declared size before it is used.
#include "codecs/decoders.h"
#include "codecs/fbheader.h"

#include <cstring>

namespace nardex {

namespace {

// Forward copy of earlier output that may overlap itself. The output has decodeslack spare
// bytes behind the declared size, so copies may overshoot by up to 15 bytes.
inline void backcopy(std::uint8_t* out, std::size_t distance, std::size_t count) {
    const std::uint8_t* from = out - distance;
    if (distance == 1) {
        std::memset(out, from[0], count);
        return;
    }
    // A short distance repeats a pattern: copy it whole until the copied stretch is at least
    // 8 bytes long, then go on in words from that far back (still a whole number of periods).
    std::size_t gap = distance;
    while (gap < 8) {
        // Through a register: the 8 bytes read reach past `out`, only the first `gap` count.
        std::uint64_t word;
        std::memcpy(&word, from, 8);
        std::memcpy(out, &word, 8);
        out += gap;
        if (count <= gap) return;
        count -= gap;
        gap *= 2;
        from = out - gap;
    }
    if (gap >= 16) {
        std::memcpy(out, from, 16); // most copies are short: one block, no loop
        for (std::size_t i = 16; i < count; i += 16) std::memcpy(out + i, from + i, 16);
    } else {
        for (std::size_t i = 0; i < count; i += 8) std::memcpy(out + i, from + i, 8);
    }
}

// Literal bytes from the stream; whole 16-byte blocks when the stream has them.
inline void literalcopy(std::uint8_t* out, const std::uint8_t* in, std::size_t count, std::size_t available) {
    if (count + 16 <= available) {
        std::memcpy(out, in, 16);
        for (std::size_t i = 16; i < count; i += 16) std::memcpy(out + i, in + i, 16);
    } else {
        std::memcpy(out, in, count);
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
        literalcopy(out + produced, data + pos, literals, length - pos);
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
