// EA compression front end: recognising the compression header, decoding any stream the game
// uses, and writing refpack (stored form by default, real compression with "-real").
#pragma once

#include "host/files.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace nardex {

// True, with the uncompressed size, when the data begin with a header this tool decodes
// (10 FB, 30 FB or 46 FB).
bool compressedsize(const std::uint8_t* data, std::size_t length, std::uint32_t& size);

// The decoded data, or none when the data are not compressed or the stream is not decodable
// (truncated, corrupt, or claiming more than its header's size).
std::optional<Buffer> decompressdata(const std::uint8_t* data, std::size_t length);

// Refpack with the 10 FB header: the stored form, or with hostdata().realcompression the real
// encoder followed by its self-test. Inputs of 16 MiB or more are fatal.
Buffer compressdata(const std::uint8_t* data, std::size_t length);

// "%02XFB" type name of compressed data.
std::string fbtypename(std::uint8_t id);

// The two forms behind compressdata, for callers and tests that want one of them directly.
// The stored form holds only literal commands; sizes that are not a multiple of 4 keep their
// last 1 to 3 bytes in the end command.
Buffer compressstored(const std::uint8_t* data, std::size_t length);
// The real encoder, then a decode of its result that must give the input back ("temp.tmp" in
// the current folder holds the wrong bytes when it does not).
Buffer compressreal(const std::uint8_t* data, std::size_t length);
// The real encoder alone, with its progress lines.
Buffer refpackencode(const std::uint8_t* data, std::size_t length);
// How the real encoder shares its searches among threads; the output never depends on it.
// Inputs below `serialbelow` bytes, or a single thread, take the one-thread path.
struct RefpackThreading {
    std::size_t chunk = 0; // positions searched by one task (at least 16); 0: sized to the input
    std::size_t lead = 0;  // positions at a chunk's start that are all searched
    unsigned threads = 0;  // 0: one per hardware thread
    std::size_t serialbelow = 16 * 1024;
    std::size_t segment = 16 * 1024; // positions one thread links at least
    int hashbits = 0;                // 2^hashbits chain heads (1 to 16); 0: sized to the input
    int longer = -1;                 // the searches' longer chains: -1 while they pay, 0 never, 1 always
};
Buffer refpackencode(const std::uint8_t* data, std::size_t length, const RefpackThreading& threading);
// Writes the bytes to "temp.tmp" in the current folder.
void dumptemp(const std::uint8_t* data, std::size_t length);

} // namespace nardex
