// Huffman decoding: a canonical code read from the stream, an escape symbol for repeats, literal
// bytes and the end, and the optional running-sum passes of ids 0x32 and 0x34.
#include "codecs/decoders.h"
#include "codecs/fbheader.h"

#include <array>
#include <cstring>

namespace nardex {

namespace {

constexpr int maxcodelength = 16;

// Bits of the stream, most significant first. Peeking past the end gives zero bits; taking
// them marks the stream as overrun.
class BitReader {
public:
    BitReader(const std::uint8_t* data, std::size_t length) : data_(data), length_(length) { refill(); }

    // The next n (1 to 32) bits without taking them.
    std::uint32_t peek(int n) {
        if (count_ < n) refill();
        return std::uint32_t(buffer_ >> (64 - n));
    }
    void skip(int n) {
        if (count_ < n) refill();
        buffer_ <<= n;
        count_ -= n;
        taken_ += std::uint64_t(n);
    }
    std::uint32_t take(int n) {
        std::uint32_t v = peek(n);
        skip(n);
        return v;
    }
    bool overrun() const { return taken_ > std::uint64_t(length_) * 8; }

    // The variable-length number form: k zero bits, a one bit, then k + 2 bits b, giving
    // b + 2^(k+2) - 4. False when k is beyond anything a valid stream holds.
    bool number(std::uint32_t& value) {
        int k = 0;
        while (take(1) == 0) {
            if (++k > 28 || overrun()) return false;
        }
        value = take(k + 2) + (std::uint32_t(1) << (k + 2)) - 4;
        return true;
    }

private:
    void refill() {
        while (count_ <= 56) {
            std::uint64_t byte = next_ < length_ ? data_[next_] : 0;
            ++next_;
            buffer_ |= byte << (56 - count_);
            count_ += 8;
        }
    }

    const std::uint8_t* data_;
    std::size_t length_;
    std::size_t next_ = 0;
    std::uint64_t buffer_ = 0;
    int count_ = 0;
    std::uint64_t taken_ = 0;
};

// The canonical code: symbols in code order, per length the first code and the index of its
// first symbol, and a table resolving codes of up to 8 bits with one lookup.
struct HuffCode {
    int longest = 0;
    std::array<std::uint32_t, maxcodelength + 1> counts{};
    std::array<std::uint32_t, maxcodelength + 1> first{};
    std::array<std::uint32_t, maxcodelength + 1> index{};
    std::array<std::uint8_t, 256> symbols{};
    std::array<std::uint8_t, 256> fastsymbol{};
    std::array<std::uint8_t, 256> fastlength{}; // 0: a longer code starts with these bits

    // Gives the next symbol and takes its bits.
    std::uint8_t decode(BitReader& bits) const {
        std::uint32_t next16 = bits.peek(16);
        std::uint32_t top = next16 >> 8;
        if (fastlength[top]) {
            bits.skip(fastlength[top]);
            return fastsymbol[top];
        }
        int length = 9;
        for (; length < longest; ++length) {
            if (counts[length] && next16 < ((first[length] + counts[length]) << (16 - length))) break;
        }
        std::uint32_t code = next16 >> (16 - length);
        bits.skip(length);
        return symbols[index[length] + code - first[length]];
    }
};

// Reads the code lengths and the symbol list; false when the code space overflows, never fills,
// or lists more than 256 symbols.
bool readcode(BitReader& bits, HuffCode& code) {
    std::uint32_t used = 0, total = 0;
    for (int length = 1;; ++length) {
        if (length > maxcodelength) return false;
        std::uint32_t count = 0;
        if (!bits.number(count)) return false;
        used = used * 2 + count;
        total += count;
        if (total > 256 || used > (std::uint32_t(1) << length)) return false;
        code.counts[length] = count;
        if (count != 0 && ((used << (16 - length)) & 0xFFFF) == 0) {
            code.longest = length;
            break;
        }
    }

    // Each symbol is the (n + 1)-th byte value not yet taken, counting on from the previous one.
    std::array<bool, 256> taken{};
    int previous = -1;
    for (std::uint32_t i = 0; i < total; ++i) {
        std::uint32_t step = 0;
        if (!bits.number(step)) return false;
        step %= 256 - i;
        int value = previous;
        for (std::uint32_t free = 0;;) {
            value = (value + 1) & 0xFF;
            if (!taken[value] && free++ == step) break;
        }
        taken[value] = true;
        code.symbols[i] = std::uint8_t(value);
        previous = value;
    }

    std::uint32_t next = 0, index = 0;
    for (int length = 1; length <= code.longest; ++length) {
        code.first[length] = next;
        code.index[length] = index;
        for (std::uint32_t i = 0; i < code.counts[length]; ++i, ++next, ++index) {
            if (length > 8) continue;
            std::uint32_t from = next << (8 - length), span = std::uint32_t(1) << (8 - length);
            for (std::uint32_t e = from; e < from + span; ++e) {
                code.fastsymbol[e] = code.symbols[index];
                code.fastlength[e] = std::uint8_t(length);
            }
        }
        next <<= 1;
    }
    return !bits.overrun();
}

void runningsum(std::uint8_t* out, std::size_t size) {
    std::uint8_t sum = 0;
    for (std::size_t i = 0; i < size; ++i) out[i] = sum = std::uint8_t(sum + out[i]);
}

} // namespace

std::optional<Buffer> huffdecode(const std::uint8_t* data, std::size_t length) {
    auto header = readfbheader(data, length);
    if (!header || header->id < 0x30 || header->id > 0x35) return std::nullopt;
    const std::size_t size = header->size;
    BitReader bits(data + header->streamstart, length - header->streamstart);

    const std::uint8_t clue = std::uint8_t(bits.take(8));
    HuffCode code;
    if (!readcode(bits, code)) return std::nullopt;

    Buffer output(size + decodeslack);
    std::uint8_t* out = output.data();
    std::size_t produced = 0;
    for (;;) {
        std::uint8_t symbol = code.decode(bits);
        if (symbol != clue) {
            if (produced == size) return std::nullopt;
            out[produced++] = symbol;
        } else {
            std::uint32_t n = 0;
            if (!bits.number(n)) return std::nullopt;
            if (n > 0) {
                if (produced == 0 || n > size - produced) return std::nullopt;
                std::memset(out + produced, out[produced - 1], n);
                produced += n;
            } else if (bits.take(1)) {
                if (bits.overrun()) return std::nullopt;
                break;
            } else {
                std::uint8_t literal = std::uint8_t(bits.take(8));
                if (produced == size) return std::nullopt;
                out[produced++] = literal;
            }
        }
        if (bits.overrun()) return std::nullopt;
    }

    const int passes = (header->id & 0xFE) == 0x32 ? 1 : (header->id & 0xFE) == 0x34 ? 2 : 0;
    for (int i = 0; i < passes; ++i) runningsum(out, size);
    output.resize(size);
    return output;
}

} // namespace nardex
