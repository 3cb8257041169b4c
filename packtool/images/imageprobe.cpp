// The cheap format probes: extension rules, and signatures with the width and height fields of
// each format's header.
#include "images/imageprobe.h"

#include "host/bytes.h"

#include <strings.h>

namespace nardex {

imageformat imageformatbyname(const std::string& name) {
    const std::size_t n = name.size();
    if (n < 4) return imageformat::unknown;
    if (n >= 5 && strcasecmp(name.c_str() + n - 4, "jpeg") == 0) return imageformat::jpeg;
    if (name[n - 4] != '.') return imageformat::unknown;
    static constexpr struct {
        const char* ext;
        imageformat format;
    } table[] = {{"png", imageformat::png}, {"pcx", imageformat::pcx},  {"bmp", imageformat::bmp},
                 {"gif", imageformat::gif}, {"jpg", imageformat::jpeg}, {"iff", imageformat::iff},
                 {"lbm", imageformat::iff}};
    for (const auto& row : table)
        if (strcasecmp(name.c_str() + n - 3, row.ext) == 0) return row.format;
    return imageformat::unknown;
}

namespace {

constexpr std::size_t probelimit = 8192;

void findbmhd(const ByteReader& in, int& width, int& height) {
    for (std::size_t pos = 0; in.has(pos, 4); pos += 2) {
        if (in.matches(pos, "BMHD")) {
            if (in.has(pos + 8, 4)) {
                width = static_cast<int>(in.be16(pos + 8));
                height = static_cast<int>(in.be16(pos + 10));
            }
            return;
        }
    }
}

// Walks the markers after start-of-image to the first frame header.
void jpegsize(const ByteReader& in, int& width, int& height) {
    std::size_t pos = 3; // the code byte of the first marker
    long budget = probelimit;
    while (budget > 0 && in.has(pos, 1)) {
        const unsigned code = in.u8(pos);
        if (code == 0xC0 || code == 0xC1 || code == 0xC2 || code == 0xC9 || code == 0xCA) {
            if (!in.has(pos + 4, 4)) break;
            height = static_cast<int>(in.be16(pos + 4));
            width = static_cast<int>(in.be16(pos + 6));
            return;
        }
        if (!in.has(pos + 1, 2)) break;
        const std::size_t length = in.be16(pos + 1);
        pos += length + 2; // past the segment and the 0xFF of the next marker
        budget -= static_cast<long>(length) + 1;
    }
    width = height = 0;
}

} // namespace

imageformat probeimage(const std::uint8_t* data, std::size_t count, int& width, int& height, std::uint64_t filesize) {
    const ByteReader in{data, count < probelimit ? count : probelimit};
    width = height = 65535;
    if (in.matches(0, "\x89PNG\r\n")) {
        for (std::size_t pos = 0; in.has(pos, 4); ++pos) {
            if (in.matches(pos, "IHDR")) {
                if (in.has(pos + 4, 8)) {
                    width = static_cast<int>(in.be32(pos + 4) & 0xFFFF);
                    height = static_cast<int>(in.be32(pos + 8) & 0xFFFF);
                }
                break;
            }
        }
        return imageformat::png;
    }
    if (in.matches(0, "BM")) {
        if (in.has(18, 6)) {
            width = static_cast<int>(in.le16(18));
            height = static_cast<int>(in.le16(22));
        }
        return imageformat::bmp;
    }
    if (in.matches(0, "\x0a\x05")) {
        if (in.has(8, 4)) {
            width = static_cast<int>(in.le16(8)) + 1;
            height = static_cast<int>(in.le16(10)) + 1;
        }
        return imageformat::pcx;
    }
    if (in.matches(0, "GIF87a") || in.matches(0, "GIF89a")) {
        if (in.has(6, 4)) {
            width = static_cast<int>(in.le16(6));
            height = static_cast<int>(in.le16(8));
        }
        return imageformat::gif;
    }
    if (in.matches(0, "\xff\xd8")) {
        jpegsize(in, width, height);
        return imageformat::jpeg;
    }
    if (in.matches(0, "FORM") && in.matches(8, "ILBM")) {
        findbmhd(in, width, height);
        return imageformat::iff;
    }
    if (in.matches(0, "PL") && in.has(2, 4)) {
        if ((in.le32(2) & ~0xFFu) != (filesize & ~std::uint64_t{0xFF})) return imageformat::unknown;
        if (in.has(18, 6)) {
            width = static_cast<int>(in.le16(18));
            height = static_cast<int>(in.le16(22));
        }
        return imageformat::pl;
    }
    return imageformat::unknown;
}

} // namespace nardex
