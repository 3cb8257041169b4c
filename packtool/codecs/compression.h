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

} // namespace nardex
