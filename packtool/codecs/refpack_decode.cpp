// Refpack decoding: literal runs and back-copies of earlier output, with every count checked
// against the input and the declared size before it is used.
#include "codecs/decoders.h"
#include "codecs/fbheader.h"
#include "codecs/refpack_commands.h"

#include <cstring>

namespace nardex {

namespace {

using refpack::endfirst, refpack::literalfirst, refpack::literalunit;
using refpack::longcopy, refpack::mediumcopy, refpack::shortcopy;

// Forward copy of earlier output that may overlap itself. The output has decodeslack spare
// bytes behind the declared size, so copies may overshoot by up to 15 bytes.
inline void backcopy(std::uint8_t* out, std::size_t distance, std::size_t count) {
    const std::uint8_t* from = out - distance;
    if (distance >= 16) {
        std::memcpy(out, from, 16); // most copies are short: one block, no loop
        for (std::size_t i = 16; i < count; i += 16) std::memcpy(out + i, from + i, 16);
        return;
    }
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

// One command's fields; `bytes` counts the command bytes before its literals.
struct Command {
    std::size_t bytes, literals, count, distance;
    bool last;
};

inline std::size_t commandbytes(std::uint8_t b0) {
    return b0 < mediumcopy::first ? shortcopy::bytes
           : b0 < longcopy::first ? mediumcopy::bytes
           : b0 < literalfirst    ? longcopy::bytes
                                  : 1;
}

// Reads the command at p, whose command bytes must all be there.
inline Command readcommand(const std::uint8_t* p) {
    const std::uint8_t b0 = p[0];
    if (b0 < mediumcopy::first)
        return {shortcopy::bytes, std::size_t(b0 & 3), std::size_t((b0 >> 2) & 7) + shortcopy::mincount,
                (std::size_t(b0 & 0x60) << 3) + p[1] + 1, false};
    if (b0 < longcopy::first)
        return {mediumcopy::bytes, std::size_t(p[1] >> 6), std::size_t(b0 & 0x3F) + mediumcopy::mincount,
                (std::size_t(p[1] & 0x3F) << 8) + p[2] + 1, false};
    if (b0 < literalfirst)
        return {longcopy::bytes, std::size_t(b0 & 3), (std::size_t(b0 & 0x0C) << 6) + p[3] + longcopy::mincount,
                (std::size_t(b0 & 0x10) << 12) + (std::size_t(p[1]) << 8) + p[2] + 1, false};
    if (b0 < endfirst) return {1, (std::size_t(b0 & 0x1F) + 1) * literalunit, 0, 0, false};
    return {1, std::size_t(b0 & 3), 0, 0, true};
}

// The longest command with its literals and a whole block of over-read.
constexpr std::size_t roomycommand = longcopy::bytes + refpack::maxliteralrun + 16;
// Room behind the output for the longest command's bytes and 32 bytes of over-write.
constexpr std::size_t roomyoutput = refpack::maxcarried + longcopy::maxcount + 32;

} // namespace

bool refpackdecodeto(const std::uint8_t* data, std::size_t length, std::uint8_t* out, std::size_t size) {
    auto header = readfbheader(data, length);
    if (!header) return false;
    std::size_t pos = header->streamstart;
    std::size_t produced = 0;
    const bool roomy = length >= roomycommand && size >= roomyoutput;
    // A copy command of `bytes` command bytes in the fast loop: its 0 to 3 literal bytes are
    // copied as one word, and the copy goes behind them; none when the distance reaches before
    // the output.
    const auto startcopy = [&](std::size_t bytes, std::size_t literals, std::size_t count,
                               std::size_t distance) -> std::uint8_t* {
        if (distance > produced + literals) return nullptr;
        std::uint8_t* to = out + produced;
        std::memcpy(to, data + pos + bytes, 4);
        pos += bytes + literals;
        produced += literals + count;
        return to + literals;
    };

    for (;;) {
        // Far from the ends of the input and of the output no command can run past either, so
        // only the distance needs checking, and most commands copy a fixed number of bytes,
        // whatever their count. Bytes written beyond a command's end are written again by the
        // commands after it. Both ends are tested with one branch, a branch less to guess per
        // command; the differences wrap below zero only when roomy is false.
        const std::size_t lastpos = length - roomycommand, lastproduced = size - roomyoutput;
        while ((pos <= lastpos) & (produced <= lastproduced) & roomy) {
            const std::uint8_t b0 = data[pos];
            std::size_t literals, count, distance;
            if (b0 < mediumcopy::first) {
                literals = b0 & 3;
                count = ((b0 >> 2) & 7) + shortcopy::mincount;
                distance = (std::size_t(b0 & 0x60) << 3) + data[pos + 1] + 1;
                std::uint8_t* to = startcopy(shortcopy::bytes, literals, count, distance);
                if (!to) return false;
                // At most 10 bytes: two words, which also repeat a pattern 8 to 15 bytes long.
                const std::uint8_t* from = to - distance;
                if (distance >= 8) {
                    std::memcpy(to, from, 8);
                    std::memcpy(to + 8, from + 8, 8);
                } else {
                    backcopy(to, distance, count);
                }
            } else if (b0 < longcopy::first) {
                const std::uint8_t b1 = data[pos + 1];
                literals = b1 >> 6;
                count = (b0 & 0x3F) + mediumcopy::mincount;
                distance = (std::size_t(b1 & 0x3F) << 8) + data[pos + 2] + 1;
                std::uint8_t* to = startcopy(mediumcopy::bytes, literals, count, distance);
                if (!to) return false;
                // Most of these copy at most 16 bytes.
                const std::uint8_t* from = to - distance;
                if (distance >= 16) {
                    std::memcpy(to, from, 16);
                    for (std::size_t i = 16; i < count; i += 16) std::memcpy(to + i, from + i, 16);
                } else {
                    backcopy(to, distance, count);
                }
            } else if (b0 < literalfirst) {
                literals = b0 & 3;
                count = (std::size_t(b0 & 0x0C) << 6) + data[pos + 3] + longcopy::mincount;
                distance = (std::size_t(b0 & 0x10) << 12) + (std::size_t(data[pos + 1]) << 8) + data[pos + 2] + 1;
                std::uint8_t* to = startcopy(longcopy::bytes, literals, count, distance);
                if (!to) return false;
                // The long copies: two blocks a turn, one exit to guess.
                const std::uint8_t* from = to - distance;
                if (distance >= 16) {
                    for (std::size_t i = 0; i < count; i += 32) {
                        std::memcpy(to + i, from + i, 16);
                        std::memcpy(to + i + 16, from + i + 16, 16);
                    }
                } else {
                    backcopy(to, distance, count);
                }
            } else if (b0 < endfirst) {
                literals = (std::size_t(b0 & 0x1F) + 1) * literalunit;
                std::uint8_t* to = out + produced;
                // Most runs are short: two blocks, and a loop only for the longer ones.
                std::memcpy(to, data + pos + 1, 16);
                std::memcpy(to + 16, data + pos + 17, 16);
                for (std::size_t i = 32; i < literals; i += 16) std::memcpy(to + i, data + pos + 1 + i, 16);
                pos += 1 + literals;
                produced += literals;
            } else {
                break;
            }
        }
        if (pos >= length || length - pos < commandbytes(data[pos])) return false;
        const Command c = readcommand(data + pos);
        pos += c.bytes;
        if (c.literals > length - pos || c.literals > size - produced) return false;
        literalcopy(out + produced, data + pos, c.literals, length - pos);
        pos += c.literals;
        produced += c.literals;
        if (c.last) break;
        if (c.count == 0) continue;
        if (c.distance > produced || c.count > size - produced) return false;
        backcopy(out + produced, c.distance, c.count);
        produced += c.count;
    }
    // A stream that ends early leaves the rest of the declared size zero, also where the block
    // copies wrote beyond the last command.
    std::memset(out + produced, 0, size - produced);
    return true;
}

std::optional<Buffer> refpackdecode(const std::uint8_t* data, std::size_t length) {
    auto header = readfbheader(data, length);
    if (!header || (header->id & 0xFE) != 0x10) return std::nullopt;
    Buffer output(header->size + decodeslack);
    if (!refpackdecodeto(data, length, output.data(), header->size)) return std::nullopt;
    output.resize(header->size);
    return output;
}

} // namespace nardex
