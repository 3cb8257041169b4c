// The GIF reader (GIF87a and GIF89a): blocks, colour tables, the graphic control transparency
// and the variable-width LZW decoder. Only the first image of a file is read.
#include "host/bytes.h"
#include "images/imagereaders.h"

#include <array>

namespace nardex {

namespace {

// The file read byte by byte; running out sets `end` and gives zeros.
struct GifInput {
    ByteReader in;
    std::size_t pos = 6;
    bool end = false;

    unsigned byte() {
        if (pos >= in.size) {
            end = true;
            return 0;
        }
        return in.data[pos++];
    }
    void skip(std::size_t count) {
        if (!in.has(pos, count)) {
            end = true;
            pos = in.size;
        } else {
            pos += count;
        }
    }
};

void gifcolortable(GifInput& in, Palette& palette, int entries) {
    for (int i = 0; i < entries; ++i) {
        unsigned r = in.byte(), g = in.byte(), b = in.byte();
        setpalette(palette, i, r, g, b, 255);
    }
}

// An extension's sub-blocks; a graphic control block with its transparency bit names the
// transparent index.
void gifextension(GifInput& in, int& transparent) {
    const unsigned label = in.byte();
    bool first = true;
    while (!in.end) {
        const unsigned count = in.byte();
        if (count == 0) break;
        const std::size_t start = in.pos;
        if (first && label == 0xF9 && count >= 4 && in.in.has(start, 4) && (in.in.u8(start) & 1))
            transparent = static_cast<int>(in.in.u8(start + 3));
        first = false;
        in.skip(count);
    }
}

// GIF's LZW: codes of growing width, least significant bit first, in sub-blocks.
class LzwDecoder {
public:
    LzwDecoder(GifInput& in, int mincodesize)
        : in_(in), mincodesize_(mincodesize), clear_(1 << mincodesize), endcode_(clear_ + 1) {}

    // The next pixel; after the end code every pixel is 0.
    int nextpixel() {
        if (sp_ > 0) return stack_[--sp_];
        if (ended_) return 0;
        int code = fresh_ ? clear_ : getcode();
        if (code == clear_) return restart();
        if (code == endcode_) {
            ended_ = true;
            return 0;
        }
        int incode = code;
        if (code >= nextfree_) {
            // The string not yet in the table: the previous one plus its own first pixel.
            if (code > nextfree_) incode = 0;
            push(firstpixel_);
            code = prevcode_;
        }
        while (code >= clear_) {
            push(suffix_[code]);
            code = prefix_[code];
        }
        firstpixel_ = code;
        if (nextfree_ < tablesize) {
            prefix_[nextfree_] = static_cast<std::uint16_t>(prevcode_);
            suffix_[nextfree_] = static_cast<std::uint8_t>(firstpixel_);
            ++nextfree_;
            if (nextfree_ >= limit_ && width_ < 12) {
                ++width_;
                limit_ *= 2;
            }
        }
        prevcode_ = incode;
        return firstpixel_;
    }
    bool ended() const { return ended_ && sp_ == 0; }

private:
    static constexpr int tablesize = 4096;

    void reset() {
        width_ = mincodesize_ + 1;
        limit_ = 2 * clear_;
        nextfree_ = clear_ + 2;
        sp_ = 0;
    }
    int restart() {
        reset();
        fresh_ = false;
        int code;
        do code = getcode();
        while (code == clear_);
        if (code > clear_) code = 0;
        firstpixel_ = prevcode_ = code;
        return code;
    }
    void push(int value) {
        if (sp_ < stack_.size()) stack_[sp_++] = static_cast<std::uint8_t>(value);
    }
    // The next code; after the data's empty sub-block, the end code.
    int getcode() {
        while (bits_ < width_) {
            if (blockleft_ == 0) {
                if (terminated_) return endcode_;
                blockleft_ = in_.byte();
                if (in_.end) return endcode_;
                if (blockleft_ == 0) {
                    terminated_ = true;
                    return endcode_;
                }
            }
            const unsigned b = in_.byte();
            if (in_.end) return endcode_;
            --blockleft_;
            accumulator_ |= b << bits_;
            bits_ += 8;
        }
        const int code = static_cast<int>(accumulator_ & ((1u << width_) - 1));
        accumulator_ >>= width_;
        bits_ -= width_;
        return code;
    }

    GifInput& in_;
    const int mincodesize_;
    const int clear_;
    const int endcode_;
    int width_ = 0;
    int limit_ = 0;
    int nextfree_ = 0;
    int prevcode_ = 0;
    int firstpixel_ = 0;
    bool fresh_ = true;
    bool ended_ = false;
    bool terminated_ = false;
    unsigned blockleft_ = 0;
    std::uint32_t accumulator_ = 0;
    int bits_ = 0;
    std::array<std::uint16_t, tablesize> prefix_{};
    std::array<std::uint8_t, tablesize> suffix_{};
    std::array<std::uint8_t, tablesize + 1> stack_{};
    std::size_t sp_ = 0;
};

// The most pixels LZW codes can give: after a clear code the k-th code gives at most k pixels, and
// no code more than a string of the table holds.
std::uint64_t lzwmostpixels(std::uint64_t codes) {
    constexpr std::uint64_t longest = 4097;
    if (codes <= longest) return codes * (codes + 1) / 2;
    return longest * (longest + 1) / 2 + (codes - longest) * longest;
}

// Rows in storage order: plain, or the four interlace passes.
int rowat(int index, int height, bool interlaced) {
    if (!interlaced) return index;
    static constexpr int starts[4] = {0, 4, 2, 1};
    static constexpr int steps[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass) {
        const int rows = height > starts[pass] ? (height - starts[pass] + steps[pass] - 1) / steps[pass] : 0;
        if (index < rows) return starts[pass] + index * steps[pass];
        index -= rows;
    }
    return 0;
}

} // namespace

bool decodegif(decodedimage& image, const std::uint8_t* data, std::size_t size) {
    image.formattag = "GIF";
    GifInput in{ByteReader{data, size}};
    std::uint8_t screen[7];
    for (auto& b : screen) b = static_cast<std::uint8_t>(in.byte());
    if (in.end) return false;
    Palette table{};
    for (int i = 0; i < 256; ++i) setpalette(table, i, 0, 0, 0, 255);
    if (screen[4] & 0x80) gifcolortable(in, table, 2 << (screen[4] & 7));
    int transparent = -1;
    for (;;) {
        const unsigned block = in.byte();
        if (in.end || block == 0x3B) return false;
        if (block == 0x2C) break;
        if (block == 0x21) gifextension(in, transparent);
    }
    std::uint8_t descriptor[9];
    for (auto& b : descriptor) b = static_cast<std::uint8_t>(in.byte());
    if (descriptor[8] & 0x80) {
        for (int i = 0; i < 256; ++i) setpalette(table, i, 0, 0, 0, 255);
        gifcolortable(in, table, 2 << (descriptor[8] & 7));
    }
    const int mincodesize = static_cast<int>(in.byte());
    // Pixel values are palette indices: a code size above 8 names no palette.
    if (in.end || mincodesize < 2 || mincodesize > 8) return false;
    const ByteReader fields(descriptor, sizeof descriptor);
    const long width = fields.le16(4);
    const long height = fields.le16(6);
    // Every code takes at least mincodesize + 1 bits of what is left of the file; a picture those
    // codes cannot fill is refused before it is allocated.
    const std::uint64_t codes = (size - in.pos) * 8 / static_cast<unsigned>(mincodesize + 1);
    if (static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) > lzwmostpixels(codes)) return false;
    if (!allocimage(image, planeindex, width, height)) return false;
    image.palette = table;
    const bool interlaced = descriptor[8] & 0x40;
    LzwDecoder lzw(in, mincodesize);
    for (int i = 0; i < image.height; ++i) {
        std::uint8_t* row =
            image.index.data() + static_cast<std::size_t>(rowat(i, image.height, interlaced)) * image.width;
        for (int x = 0; x < image.width; ++x) {
            row[x] = static_cast<std::uint8_t>(lzw.nextpixel());
            if (in.end) return false;
        }
        // After the end code the rest stays 0, as the planes start.
        if (lzw.ended()) break;
    }
    if (transparent >= 0) image.palette[4 * transparent + 3] = 0;
    return true;
}

} // namespace nardex
