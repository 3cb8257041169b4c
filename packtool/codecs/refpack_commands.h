// The refpack command forms and their limits, told apart by the first command byte: three copy
// forms (each carrying 0 to 3 literal bytes before its copy of earlier output), the literal run
// and the end command. The writer, the decoder and the encoder's match search all take their
// bounds from here.
#pragma once

#include <cstddef>
#include <cstdint>

namespace nardex {
namespace refpack {

// A copy form: its first byte starts at `first` (the next form's `first` ends it), `bytes`
// command bytes come before the literal bytes, and it copies `mincount` to `maxcount` bytes
// from 1 to `maxdistance` bytes back. Static members: each use is a constant to the compiler,
// as a bare number would be.
template <std::uint8_t First, std::size_t Bytes, std::size_t Mincount, std::size_t Maxcount, std::size_t Maxdistance>
struct CopyForm {
    static constexpr std::uint8_t first = First;
    static constexpr std::size_t bytes = Bytes;
    static constexpr std::size_t mincount = Mincount;
    static constexpr std::size_t maxcount = Maxcount;
    static constexpr std::size_t maxdistance = Maxdistance;
};

using shortcopy = CopyForm<0x00, 2, 3, 10, 1024>;
using mediumcopy = CopyForm<0x80, 3, 4, 67, 16384>;
using longcopy = CopyForm<0xC0, 4, 5, 1028, 131072>;

// Literal run: one command byte from 0xE0 up to the end command's, then (low 5 bits + 1) × 4
// literal bytes, 4 to 112.
inline constexpr std::uint8_t literalfirst = 0xE0;
inline constexpr std::size_t literalunit = 4;
inline constexpr std::size_t maxliteralrun = 112;

// End command: one command byte from 0xFC on, its low 2 bits counting the last 0 to 3 literal
// bytes.
inline constexpr std::uint8_t endfirst = 0xFC;

// Literal bytes a copy or the end command carries at most.
inline constexpr std::size_t maxcarried = 3;

} // namespace refpack
} // namespace nardex
