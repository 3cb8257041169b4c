// Reading the EA compression header shared by the three decoders and the front end.
#include "codecs/fbheader.h"

namespace nardex {

namespace {
std::uint32_t read24(const std::uint8_t* p) {
    return (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2];
}
} // namespace

std::optional<FbHeader> readfbheader(const std::uint8_t* data, std::size_t length) {
    if (length < 5 || data[1] != fbmarker) return std::nullopt;
    FbHeader h;
    h.id = data[0];
    std::size_t sizefield = (h.id & 1) ? 5 : 2;
    if (length < sizefield + 3) return std::nullopt;
    h.size = read24(data + sizefield);
    h.streamstart = sizefield + 3;
    return h;
}

bool iscompressedid(std::uint8_t id) {
    return id == 0x10 || id == 0x30 || id == 0x46;
}

} // namespace nardex
