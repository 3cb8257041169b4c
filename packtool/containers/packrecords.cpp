// The header tests of the packs without magic.
#include "containers/packrecords.h"

namespace nardex {

bool ismas(std::uint64_t filesize, std::uint32_t datasize, std::uint32_t count) {
    return filesize != 0 && datasize != 0 && datasize < filesize &&
           filesize == std::uint64_t{datasize} + MasEntry::size * count + MasEntry::at(0);
}

bool isfst(std::uint64_t filesize, std::uint32_t firstoffset, std::uint32_t count) {
    // The data begin right after the table of `count` records, more than 136 bytes in.
    std::int64_t f = std::int64_t{firstoffset} - 8;
    return f >= 136 && static_cast<std::uint64_t>(f) < filesize && count >= 1 && f > std::int64_t{count} &&
           std::uint64_t{firstoffset} == FstRecord::at(count);
}

} // namespace nardex
