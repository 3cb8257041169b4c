// The byte blocks of the stand-in programs' files; the numbers in them are read and written
// through the pack library's one bounds-checked reader and writer.
#pragma once

#include "host/bytes.h"

#include <cstdint>
#include <vector>

namespace kittools {

using Bytes = std::vector<std::uint8_t>;
using nardex::ByteReader;
using nardex::ByteWriter;

} // namespace kittools
