// The three EA stream decoders behind decompressdata. Each reads its own header (any id of its
// method, with or without the compressed-size field) and gives exactly the header's size in
// bytes, or none when the stream would read past its input, write past that size, or is
// otherwise corrupt.
#pragma once

#include "host/files.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace nardex {

std::optional<Buffer> refpackdecode(const std::uint8_t* data, std::size_t length); // ids 0x10, 0x11
// The refpack stream into `out`, which holds the header's `size` plus decodeslack bytes; false
// when the stream is corrupt (what was written until then is of no use).
bool refpackdecodeto(const std::uint8_t* data, std::size_t length, std::uint8_t* out, std::size_t size);
std::optional<Buffer> huffdecode(const std::uint8_t* data, std::size_t length);  // ids 0x30 to 0x35
std::optional<Buffer> btreedecode(const std::uint8_t* data, std::size_t length); // ids 0x46, 0x47

// Extra bytes behind the decoded data that the decoders may scribble on while copying in
// whole words; the buffers they give are trimmed to the real size.
constexpr std::size_t decodeslack = 32;

} // namespace nardex
