// The GIF writer: GIF89a with a global table of 256 colours, a graphic control extension for the
// transparent index, and the LZW encoder with its 5003-slot open-addressing string table.
#include "images/imagewriter.h"
#include "host/bytes.h"

#include <algorithm>

#include <vector>

namespace nardex {

namespace {

constexpr int hashsize = 5003;
constexpr int initialwidth = 9;
constexpr unsigned clearcode = 256, endcode = 257, firstfree = 258, maxcodes = 4096;

// Variable-width codes, least significant bit first, packed into sub-blocks of 255 bytes.
class LzwEncoder {
public:
    explicit LzwEncoder(Buffer& out) : out_(out), codes_(hashsize, 0), keys_(hashsize, 0) { putcode(clearcode); }

    void encode(unsigned c) {
        if (first_) {
            prefix_ = c;
            first_ = false;
            return;
        }
        const std::uint32_t key = prefix_ * 256 + c;
        int slot = int(c * 16 + prefix_);
        if (slot > hashsize - 1) slot -= hashsize;
        if (codes_[std::size_t(slot)] != 0 && keys_[std::size_t(slot)] != key) {
            const int step = slot == 0 ? 1 : hashsize - slot;
            do {
                slot -= step;
                if (slot < 0) slot += hashsize;
            } while (codes_[std::size_t(slot)] != 0 && keys_[std::size_t(slot)] != key);
        }
        if (codes_[std::size_t(slot)] != 0) {
            prefix_ = codes_[std::size_t(slot)];
            return;
        }
        putcode(prefix_);
        if (next_ < maxcodes) {
            codes_[std::size_t(slot)] = std::uint16_t(next_++);
            keys_[std::size_t(slot)] = key;
        } else {
            clearblock();
        }
        prefix_ = c;
    }

    void finish() {
        if (!first_) putcode(prefix_);
        putcode(endcode);
        if (bits_ > 0) putbyte(std::uint8_t(accumulator_));
        flushblock();
    }

private:
    void putcode(unsigned code) {
        accumulator_ |= std::uint32_t(code) << bits_;
        bits_ += width_;
        while (bits_ >= 8) {
            putbyte(std::uint8_t(accumulator_));
            accumulator_ >>= 8;
            bits_ -= 8;
        }
        if (next_ > maxcode_) {
            ++width_;
            maxcode_ = width_ == 12 ? maxcodes : (1u << width_) - 1;
        }
    }

    void putbyte(std::uint8_t byte) {
        block_[blocksize_++] = byte;
        if (blocksize_ == 255) flushblock();
    }

    void flushblock() {
        if (blocksize_ == 0) return;
        out_.push_back(std::uint8_t(blocksize_));
        out_.insert(out_.end(), block_, block_ + blocksize_);
        blocksize_ = 0;
    }

    // The table is full: start again at 9 bits after telling the decoder.
    void clearblock() {
        std::fill(codes_.begin(), codes_.end(), 0);
        next_ = firstfree;
        putcode(clearcode);
        width_ = initialwidth;
        maxcode_ = (1u << initialwidth) - 1;
    }

    Buffer& out_;
    std::vector<std::uint16_t> codes_; // 0 = empty slot
    std::vector<std::uint32_t> keys_;
    int width_ = initialwidth;
    unsigned maxcode_ = (1u << initialwidth) - 1;
    unsigned next_ = firstfree;
    bool first_ = true;
    unsigned prefix_ = 0;
    std::uint32_t accumulator_ = 0;
    int bits_ = 0;
    std::uint8_t block_[255];
    std::size_t blocksize_ = 0;
};

bool fits16(std::int32_t v) {
    return v >= 0 && v <= 0xFFFF;
}

} // namespace

Buffer lzwencode(const std::uint8_t* indices, std::size_t count) {
    Buffer out;
    LzwEncoder encoder(out);
    for (std::size_t i = 0; i < count; ++i) encoder.encode(indices[i]);
    encoder.finish();
    return out;
}

std::optional<Buffer> encodegif(const imagebuf& image) {
    if (!planesok(image) || !fits16(image.width) || !fits16(image.height)) return std::nullopt;
    Palette palette = image.palette;
    const int transparent = transparentindex(palette);
    const Buffer indices = indicesforwrite(image, palette);

    Buffer out{'G', 'I', 'F', '8', '9', 'a'};
    ByteWriter(out).le16(std::uint32_t(image.width)).le16(std::uint32_t(image.height));
    out.insert(out.end(), {0xF7, 0, 0}); // global table of 256, 8-bit resolution; background, aspect
    for (std::size_t i = 0; i < 256; ++i)
        out.insert(out.end(), {palette[i * 4], palette[i * 4 + 1], palette[i * 4 + 2]});
    out.insert(out.end(), {0x21, 0xF9, 0x04, std::uint8_t(transparent >= 0 ? 1 : 0), 0, 0,
                           std::uint8_t(transparent >= 0 ? transparent : 0), 0});
    out.insert(out.end(), {0x2C, 0, 0, 0, 0});
    ByteWriter(out).le16(std::uint32_t(image.width)).le16(std::uint32_t(image.height));
    out.insert(out.end(), {0, 8}); // no local table, not interlaced; minimum code size
    const Buffer codes = lzwencode(indices.data(), indices.size());
    out.insert(out.end(), codes.begin(), codes.end());
    out.insert(out.end(), {0x00, 0x3B});
    return out;
}

} // namespace nardex
