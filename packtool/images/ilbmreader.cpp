// The IFF ILBM reader: interleaved bit planes (1-8), raw or ByteRun1, with extra half-bright,
// HAM6/HAM8 and per-line palette changes (PCHG). HAM pictures and pictures with line palette
// changes are read as truecolour, since one palette cannot give their colours.
#include "host/bytes.h"
#include "images/imagereaders.h"

#include <algorithm>
#include <vector>

namespace nardex {

namespace {

constexpr std::uint32_t camgham = 0x800;

unsigned peekbe16(const std::uint8_t* p) {
    return ByteReader(p, 2).be16(0);
}

struct IlbmHeader {
    long width = 0;
    long height = 0;
    unsigned planes = 0;
    unsigned masking = 0;
    unsigned compression = 0;
};

// One palette of 256 entries per picture line.
using LineTable = std::vector<std::uint8_t>;

// The Huffman-packed form of a PCHG chunk: the tree is read from its last 16-bit word; a 1 bit
// takes a leaf stored in the node or follows the node's backward offset, a 0 bit steps to the
// word before, which is a leaf when it carries the 0x100 flag.
bool pchgunpack(const std::uint8_t* tree, std::size_t treewords, ByteReader packed, Buffer& out,
                std::size_t originalsize) {
    out.clear();
    const long root = static_cast<long>(treewords) - 1;
    long node = root;
    std::size_t bit = 0;
    while (out.size() < originalsize) {
        if (bit >= packed.size * 8) return false;
        const bool one = packed.data[bit / 8] & (0x80 >> (bit % 8));
        ++bit;
        if (one) {
            const auto word = static_cast<std::int16_t>(peekbe16(tree + 2 * node));
            if (word >= 0) {
                out.push_back(static_cast<std::uint8_t>(word));
                node = root;
            } else {
                node += word / 2;
                if (node < 0) return false;
            }
        } else {
            if (--node < 0) return false;
            const auto word = static_cast<std::int16_t>(peekbe16(tree + 2 * node));
            if (word > 0 && (word & 0x100)) {
                out.push_back(static_cast<std::uint8_t>(word));
                node = root;
            }
        }
    }
    return true;
}

// Applies the changes line by line; lines outside the picture and registers above 255 take no
// change, but their data are read past. False when the data run out.
bool pchgapply(ByteReader header, ByteReader stream, LineTable& table, long height) {
    const unsigned flags = header.be16(2);
    const long start = static_cast<std::int16_t>(header.be16(4));
    const long count = header.be16(6);
    const std::size_t maskbytes = static_cast<std::size_t>((count + 31) / 32) * 4;
    if (!stream.has(0, maskbytes)) return false;
    std::size_t pos = maskbytes;
    long filled = 0;
    auto set = [&](long line, unsigned reg, unsigned r, unsigned g, unsigned b) {
        if (line < 0 || line >= height || reg > 255) return;
        std::uint8_t* entry = table.data() + static_cast<std::size_t>(line) * 1024 + 4 * reg;
        entry[0] = static_cast<std::uint8_t>(r);
        entry[1] = static_cast<std::uint8_t>(g);
        entry[2] = static_cast<std::uint8_t>(b);
    };
    auto fillto = [&](long line) {
        for (line = std::min(line, height - 1); filled < line; ++filled)
            std::copy_n(table.begin() + filled * 1024, 1024, table.begin() + (filled + 1) * 1024);
    };
    for (long l = 0; l < count; ++l) {
        const long target = start + l;
        fillto(target);
        if (!(stream.u8(static_cast<std::size_t>(l / 8)) & (0x80 >> (l % 8)))) continue;
        if (flags & 1) {
            if (!stream.has(pos, 2)) return false;
            const unsigned low = stream.u8(pos), high = stream.u8(pos + 1);
            pos += 2;
            if (!stream.has(pos, 2 * static_cast<std::size_t>(low + high))) return false;
            for (unsigned i = 0; i < low + high; ++i, pos += 2) {
                const unsigned a = stream.u8(pos), b = stream.u8(pos + 1);
                set(target, (a >> 4) + (i >= low ? 16 : 0), (a & 15) * 16, b & 0xF0, (b & 15) * 16);
            }
        } else if (flags & 2) {
            if (!stream.has(pos, 2)) return false;
            const unsigned changes = stream.be16(pos);
            pos += 2;
            if (!stream.has(pos, 6 * static_cast<std::size_t>(changes))) return false;
            for (unsigned i = 0; i < changes; ++i, pos += 6)
                set(target, stream.be16(pos), stream.u8(pos + 3), stream.u8(pos + 4), stream.u8(pos + 5));
        }
    }
    // Lines below the last change keep the last line's palette.
    fillto(height - 1);
    return true;
}

bool readpchg(ByteReader chunk, LineTable& table, long height) {
    if (!chunk.has(0, 20)) return false;
    const unsigned compression = chunk.be16(0);
    if (compression > 255) return false;
    if (compression != 1) return pchgapply(chunk, ByteReader{chunk.data + 20, chunk.size - 20}, table, height);
    if (!chunk.has(20, 8)) return false;
    const std::uint32_t treesize = chunk.be32(20);
    const std::uint32_t originalsize = chunk.be32(24);
    if (treesize < 2 || !chunk.has(28, treesize)) return false;
    const ByteReader packed{chunk.data + 28 + treesize, chunk.size - 28 - treesize};
    // Every unpacked byte costs at least one bit.
    if (originalsize > packed.size * 8) return false;
    Buffer unpacked;
    if (!pchgunpack(chunk.data + 28, treesize / 2, packed, unpacked, originalsize)) return false;
    return pchgapply(chunk, ByteReader{unpacked.data(), unpacked.size()}, table, height);
}

// The BODY chunk read plane row by plane row.
class BodyReader {
public:
    BodyReader(ByteReader body, bool compressed) : body_(body), compressed_(compressed) {}

    bool planerow(std::uint8_t* out, std::size_t count) {
        if (!compressed_) {
            if (!body_.has(pos_, count)) return false;
            std::copy_n(body_.data + pos_, count, out);
            pos_ += count;
            return true;
        }
        std::size_t x = 0;
        while (x < count) {
            if (pos_ >= body_.size) return false;
            const auto control = static_cast<std::int8_t>(body_.data[pos_++]);
            if (control >= 0) {
                const std::size_t n = static_cast<std::size_t>(control) + 1;
                if (!body_.has(pos_, n)) return false;
                for (std::size_t i = 0; i < n; ++i, ++x)
                    if (x < count) out[x] = body_.data[pos_ + i];
                pos_ += n;
            } else {
                if (pos_ >= body_.size) return false;
                const std::uint8_t value = body_.data[pos_++];
                if (control == -128) continue;
                for (int i = 0; i < 1 - control; ++i, ++x)
                    if (x < count) out[x] = value;
            }
        }
        return true;
    }

private:
    ByteReader body_;
    bool compressed_;
    std::size_t pos_ = 0;
};

bool decodebody(decodedimage& image, const IlbmHeader& hdr, std::uint32_t camg, ByteReader body,
                const LineTable& table) {
    if (hdr.width == 0 || hdr.height == 0 || hdr.planes == 0 || hdr.planes > 8) return false;
    const bool ham = camg & camgham;
    const bool ham6 = ham && hdr.planes == 6;
    const bool ham8 = ham && hdr.planes == 8;
    if (hdr.planes == 6 && !ham) {
        for (int i = 0; i < 32; ++i)
            for (int c = 0; c < 3; ++c) image.palette[4 * (32 + i) + c] = image.palette[4 * i + c] / 2;
    }
    const bool truecolour = ham6 || ham8 || !table.empty();
    const std::size_t rowbytes = (static_cast<std::size_t>(hdr.width) + 7) / 8;
    const unsigned rowplanes = hdr.planes + (hdr.masking == 1 ? 1 : 0);
    // Every plane row must come from the BODY: ByteRun1 gives at most 128 bytes for two, so a
    // picture that the BODY cannot fill is refused before it is allocated.
    const std::size_t rowleast = hdr.compression != 0 ? 2 * ((rowbytes + 127) / 128) : rowbytes;
    if (rowleast * rowplanes * static_cast<std::size_t>(hdr.height) > body.size) return false;
    if (!allocimage(image, truecolour ? planergb : planeindex, hdr.width, hdr.height)) return false;
    const std::size_t width = static_cast<std::size_t>(image.width);
    std::vector<std::uint8_t> planerow(rowbytes), indices(width);
    BodyReader reader(body, hdr.compression != 0);
    for (int y = 0; y < image.height; ++y) {
        std::fill(indices.begin(), indices.end(), 0);
        for (unsigned p = 0; p < rowplanes; ++p) {
            if (!reader.planerow(planerow.data(), rowbytes)) return false;
            if (p >= hdr.planes) continue; // the mask plane
            for (std::size_t x = 0; x < width; ++x)
                if (planerow[x / 8] & (0x80 >> (x % 8))) indices[x] |= static_cast<std::uint8_t>(1 << p);
        }
        const std::uint8_t* pal =
            table.empty() ? image.palette.data() : table.data() + static_cast<std::size_t>(y) * 1024;
        if (!truecolour) {
            std::copy(indices.begin(), indices.end(), image.index.begin() + static_cast<long>(y * width));
            continue;
        }
        std::uint8_t* out = image.rgb.data() + y * width * 3;
        int colour[3] = {0, 0, 0};
        for (std::size_t x = 0; x < width; ++x, out += 3) {
            const unsigned v = indices[x];
            if (ham6 || ham8) {
                const unsigned control = ham8 ? v >> 6 : (v >> 4) & 3;
                const int value = ham8 ? static_cast<int>(v & 63) * 4 : static_cast<int>(v & 15) * 17;
                if (control == 0) {
                    for (int c = 0; c < 3; ++c) colour[c] = pal[4 * v + c];
                } else {
                    colour[control == 1 ? 2 : control == 2 ? 0 : 1] = value;
                }
            } else {
                for (int c = 0; c < 3; ++c) colour[c] = pal[4 * v + c];
            }
            for (int c = 0; c < 3; ++c) out[c] = static_cast<std::uint8_t>(colour[c]);
        }
    }
    return true;
}

} // namespace

bool decodeilbm(decodedimage& image, const std::uint8_t* data, std::size_t size) {
    image.formattag = "IFF";
    const ByteReader in{data, size};
    IlbmHeader hdr;
    std::uint32_t camg = 0;
    LineTable table;
    std::size_t pos = 12;
    while (in.has(pos, 8)) {
        const std::uint32_t length = in.be32(pos + 4);
        const std::size_t start = pos + 8;
        // A chunk claiming more than the file holds is read as far as the file goes.
        const ByteReader chunk{data + start, std::min<std::size_t>(length, size - start)};
        if (in.matches(pos, "BMHD") && chunk.has(0, 11)) {
            hdr.width = chunk.be16(0);
            hdr.height = chunk.be16(2);
            hdr.planes = chunk.u8(8);
            hdr.masking = chunk.u8(9);
            hdr.compression = chunk.u8(10);
        } else if (in.matches(pos, "CMAP")) {
            image.palette.fill(0);
            const std::size_t entries = std::min<std::size_t>(hdr.planes >= 8 ? 256 : 1u << hdr.planes, chunk.size / 3);
            for (std::size_t i = 0; i < entries; ++i)
                setpalette(image.palette, static_cast<int>(i), chunk.u8(3 * i), chunk.u8(3 * i + 1),
                           chunk.u8(3 * i + 2), 255);
        } else if (in.matches(pos, "CAMG") && chunk.has(0, 4)) {
            camg = chunk.be32(0) & 0xFFFF;
        } else if (in.matches(pos, "PCHG") && hdr.height > 0 && hdr.height <= maxpictureside &&
                   size - start - chunk.size >= static_cast<std::size_t>(hdr.height)) {
            // The line table (1 KiB a line) is made only when the rest of the file can hold the
            // BODY's lines, at least a byte each.
            table.assign(static_cast<std::size_t>(hdr.height) * 1024, 0);
            std::copy(image.palette.begin(), image.palette.end(), table.begin());
            if (!readpchg(chunk, table, hdr.height)) table.clear();
        } else if (in.matches(pos, "BODY")) {
            if (!table.empty() && static_cast<std::size_t>(hdr.height) * 1024 != table.size()) table.clear();
            return decodebody(image, hdr, camg, chunk, table);
        }
        if (length > size - start) break;
        pos = start + length + (length & 1);
    }
    return false;
}

} // namespace nardex
