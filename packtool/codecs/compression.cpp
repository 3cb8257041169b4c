// The compression front end: which data count as compressed, which decoder serves them, and
// the choice between the stored form and the real encoder with its self-test.
#include "codecs/compression.h"

#include "codecs/decoders.h"
#include "codecs/fbheader.h"
#include "codecs/refpack_format.h"
#include "host/host.h"

#include <cstring>

namespace nardex {

bool compressedsize(const std::uint8_t* data, std::size_t length, std::uint32_t& size) {
    auto header = readfbheader(data, length);
    if (!header || !iscompressedid(header->id)) return false;
    size = header->size;
    return true;
}

std::optional<Buffer> decompressdata(const std::uint8_t* data, std::size_t length) {
    auto header = readfbheader(data, length);
    if (!header || !iscompressedid(header->id)) return std::nullopt;
    switch (header->id) {
    case 0x10: return refpackdecode(data, length);
    case 0x30: return huffdecode(data, length);
    default: return btreedecode(data, length);
    }
}

void checkcompressible(std::size_t length) {
    if (length > fbmaxsize)
        fatalerror("can't compress %zu bytes: refpack describes at most %u", length, unsigned(fbmaxsize));
}

std::string fbtypename(std::uint8_t id) {
    return formatted("%02XFB", id);
}

Buffer compressdata(const std::uint8_t* data, std::size_t length) {
    checkcompressible(length);
    return hostdata().realcompression ? compressreal(data, length) : compressstored(data, length);
}

Buffer compressreal(const std::uint8_t* data, std::size_t length) {
    Buffer packed = refpackencode(data, length);
    auto check = decompressdata(packed.data(), packed.size());
    if (!check || check->size() != length)
        fatalerror("compression test failed! (orig size %ld new size %ld)", long(length),
                   check ? long(check->size()) : 0L);
    if (length && std::memcmp(check->data(), data, length) != 0) {
        dumptemp(check->data(), length);
        fatalerror("compression test failed! original <> compressed->decompressed!");
    }
    return packed;
}

void dumptemp(const std::uint8_t* data, std::size_t length) {
    savefile("temp.tmp", data, length);
}

} // namespace nardex
