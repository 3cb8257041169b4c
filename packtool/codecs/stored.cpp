// The stored form of refpack: a valid stream of literal commands only, written without any
// search; the default form of every compression the tool writes.
#include "codecs/compression.h"

#include "codecs/fbheader.h"
#include "codecs/refpack_format.h"

#include <algorithm>

namespace nardex {

Buffer compressstored(const std::uint8_t* data, std::size_t length) {
    checkcompressible(length);
    RefpackWriter out(length, length + length / 64 + 16);
    std::size_t pos = 0;
    while (length - pos >= 4) {
        std::size_t count = std::min<std::size_t>(64, (length - pos) & ~std::size_t(3));
        out.literalrun(data + pos, count);
        pos += count;
    }
    out.end(data + pos, length - pos);
    return out.finish();
}

} // namespace nardex
