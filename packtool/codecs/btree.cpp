// Btree decoding: byte codes that stand for pairs of bytes or codes, expanded depth first, and an
// escape byte for literals and the end. The code table lives on the stack of one decode, and
// codes that reach themselves are refused instead of expanded forever.
#include "codecs/decoders.h"
#include "codecs/fbheader.h"

#include <algorithm>
#include <array>

namespace nardex {

namespace {

enum class Kind : std::uint8_t { literal, clue, pair };

struct BtreeTable {
    std::array<Kind, 256> kind{};
    std::array<std::uint8_t, 256> left{}, right{};
    // Bytes each pair code expands to; cyclic for codes that reach themselves.
    std::array<std::uint64_t, 256> length{};
    static constexpr std::uint64_t cyclic = ~std::uint64_t(0);
    // Lengths saturate here: far beyond any output, so nesting 256 levels deep cannot overflow.
    static constexpr std::uint64_t saturated = std::uint64_t(1) << 40;

    std::uint64_t bytesof(std::uint8_t code) const { return kind[code] == Kind::pair ? length[code] : 1; }

    // Expansion lengths of every pair code; the graph has at most 256 nodes, so the
    // depth-first walk keeps its own stack.
    void measure() {
        enum class State : std::uint8_t { unseen, open, done };
        std::array<State, 256> state{};
        std::array<std::uint8_t, 257> stack{};
        for (int root = 0; root < 256; ++root) {
            if (kind[root] != Kind::pair || state[root] == State::done) continue;
            int depth = 0;
            stack[depth++] = std::uint8_t(root);
            state[root] = State::open;
            while (depth > 0) {
                std::uint8_t code = stack[depth - 1];
                bool descended = false;
                for (std::uint8_t child : {left[code], right[code]}) {
                    if (kind[child] != Kind::pair || state[child] == State::done) continue;
                    if (state[child] == State::open) continue; // a cycle: settled below
                    state[child] = State::open;
                    stack[depth++] = child;
                    descended = true;
                    break;
                }
                if (descended) continue;
                std::uint64_t a = bytesof(left[code]), b = bytesof(right[code]);
                bool loops = (kind[left[code]] == Kind::pair && state[left[code]] == State::open) ||
                             (kind[right[code]] == Kind::pair && state[right[code]] == State::open);
                length[code] = (loops || a == cyclic || b == cyclic) ? cyclic : std::min(a + b, saturated);
                state[code] = State::done;
                --depth;
            }
        }
    }

    // Writes the bytes of a pair code; the caller has checked that they fit.
    std::uint8_t* expand(std::uint8_t code, std::uint8_t* out) const {
        std::array<std::uint8_t, 258> stack;
        int depth = 0;
        stack[depth++] = code;
        while (depth > 0) {
            std::uint8_t c = stack[--depth];
            if (kind[c] != Kind::pair) {
                *out++ = c;
                continue;
            }
            stack[depth++] = right[c];
            stack[depth++] = left[c];
        }
        return out;
    }
};

} // namespace

std::optional<Buffer> btreedecode(const std::uint8_t* data, std::size_t length) {
    auto header = readfbheader(data, length);
    if (!header || (header->id & 0xFE) != 0x46) return std::nullopt;
    const std::size_t size = header->size;
    std::size_t pos = header->streamstart;
    if (length - pos < 2) return std::nullopt;

    BtreeTable table;
    const std::uint8_t clue = data[pos], pairs = data[pos + 1];
    pos += 2;
    table.kind[clue] = Kind::clue;
    if ((length - pos) / 3 < pairs) return std::nullopt;
    for (int i = 0; i < pairs; ++i, pos += 3) {
        std::uint8_t code = data[pos];
        table.kind[code] = Kind::pair;
        table.left[code] = data[pos + 1];
        table.right[code] = data[pos + 2];
    }
    table.measure();

    Buffer output(size + decodeslack);
    std::uint8_t* const begin = output.data();
    std::uint8_t* out = begin;
    for (;;) {
        if (pos >= length) return std::nullopt;
        std::uint8_t byte = data[pos++];
        std::size_t room = size - std::size_t(out - begin);
        switch (table.kind[byte]) {
        case Kind::literal:
            if (room == 0) return std::nullopt;
            *out++ = byte;
            break;
        case Kind::pair:
            if (table.length[byte] > room) return std::nullopt; // also every cyclic code
            out = table.expand(byte, out);
            break;
        case Kind::clue:
            if (pos >= length) return std::nullopt;
            byte = data[pos++];
            if (byte == 0) {
                output.resize(size);
                return output;
            }
            if (room == 0) return std::nullopt;
            *out++ = byte;
            break;
        }
    }
}

} // namespace nardex
