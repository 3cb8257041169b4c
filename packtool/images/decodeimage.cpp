// The decoding entry point: the signature table that picks a reader.
#include "host/bytes.h"
#include "images/imagereaders.h"

namespace nardex {

namespace {

using Reader = bool (*)(decodedimage&, const std::uint8_t*, std::size_t);

Reader choosereader(const ByteReader& in) {
    if (in.matches(0, "\x89PNG\r\n")) return decodepng;
    if (in.matches(0, bmpsignature)) return decodebmp;
    if (in.matches(0, "\x0a\x05")) return decodepcx;
    if (in.matches(0, "GIF87a") || in.matches(0, "GIF89a")) return decodegif;
    if (in.matches(0, "\xff\xd8")) return decodejpeg;
    if (in.matches(0, "FORM") && in.matches(8, "ILBM")) return decodeilbm;
    if (in.matches(0, "PL")) return decodepel;
    return nullptr;
}

} // namespace

bool decodeimage(decodedimage& image, const std::uint8_t* data, std::size_t size) {
    startdecode(image);
    const Reader reader = choosereader(ByteReader{data, size});
    return finishdecode(image, reader && reader(image, data, size));
}

} // namespace nardex
