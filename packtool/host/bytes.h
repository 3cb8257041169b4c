// The one way the tools read and write little- and big-endian numbers in blocks of bytes: a
// bounds-checked reader over outside data and a writer into a growing buffer. Every on-disk
// record is read and written through these two.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace nardex {

// Reads numbers at positions of a block of outside data. Bytes outside the block read as 0, so
// a read never leaves the block; callers check `has` where a short block matters.
struct ByteReader {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;

    ByteReader() = default;
    ByteReader(const std::uint8_t* bytes, std::size_t count) : data(bytes), size(count) {}
    ByteReader(std::span<const std::uint8_t> bytes) : data(bytes.data()), size(bytes.size()) {}
    ByteReader(const std::vector<std::uint8_t>& bytes) : data(bytes.data()), size(bytes.size()) {}

    bool has(std::size_t pos, std::size_t count) const { return pos <= size && count <= size - pos; }
    // The block from `pos` on, at most `count` bytes of it (empty past the end).
    ByteReader from(std::size_t pos, std::size_t count = SIZE_MAX) const {
        if (pos >= size) return {};
        return {data + pos, count < size - pos ? count : size - pos};
    }

    std::uint32_t u8(std::size_t pos) const { return byte(pos, 0); }
    std::uint32_t le16(std::size_t pos) const { return byte(pos, 0) | byte(pos, 1) << 8; }
    std::uint32_t le24(std::size_t pos) const { return le16(pos) | byte(pos, 2) << 16; }
    std::uint32_t le32(std::size_t pos) const { return le24(pos) | byte(pos, 3) << 24; }
    std::uint32_t be16(std::size_t pos) const { return be(pos, 2); }
    std::uint32_t be24(std::size_t pos) const { return be(pos, 3); }
    std::uint32_t be32(std::size_t pos) const { return be(pos, 4); }
    // A big-endian number of `width` bytes (1 to 4).
    std::uint32_t be(std::size_t pos, int width) const {
        std::uint32_t v = 0;
        for (int i = 0; i < width; ++i) v = v << 8 | byte(pos, static_cast<std::size_t>(i));
        return v;
    }
    std::int16_t s16(std::size_t pos) const { return static_cast<std::int16_t>(le16(pos)); }
    std::int32_t s32(std::size_t pos) const { return static_cast<std::int32_t>(le32(pos)); }

    // True when the bytes at `pos` are exactly `text`.
    bool matches(std::size_t pos, std::string_view text) const {
        if (!has(pos, text.size())) return false;
        for (std::size_t i = 0; i < text.size(); ++i)
            if (data[pos + i] != static_cast<std::uint8_t>(text[i])) return false;
        return true;
    }
    // A text field of `count` bytes up to its first zero byte (what lies inside the block).
    std::string text(std::size_t pos, std::size_t count) const {
        const ByteReader part = from(pos, count);
        std::string out;
        for (std::size_t i = 0; i < part.size && part.data[i] != 0; ++i) out += static_cast<char>(part.data[i]);
        return out;
    }
    // The `count` bytes at `pos` as they stand, zero bytes included (what lies inside the block).
    std::string raw(std::size_t pos, std::size_t count) const {
        const ByteReader part = from(pos, count);
        return std::string(reinterpret_cast<const char*>(part.data), part.size);
    }

private:
    // Byte i after pos, 0 outside the block; pos + i is never formed where it could wrap around.
    std::uint32_t byte(std::size_t pos, std::size_t i) const {
        return pos < size && i < size - pos ? data[pos + i] : 0u;
    }
};

// Writes numbers into a buffer at a cursor that each write moves on; a write that reaches past
// the buffer's end grows it with zero bytes. A new writer starts at the buffer's end (appending);
// `at` moves the cursor to a field of a record.
class ByteWriter {
public:
    explicit ByteWriter(std::vector<std::uint8_t>& out) : out_(out), pos_(out.size()) {}
    ByteWriter(std::vector<std::uint8_t>& out, std::size_t pos) : out_(out), pos_(pos) {}

    ByteWriter& at(std::size_t pos) {
        pos_ = pos;
        return *this;
    }
    std::size_t pos() const { return pos_; }

    ByteWriter& u8(std::uint64_t v) { return le(v, 1); }
    ByteWriter& le16(std::uint64_t v) { return le(v, 2); }
    ByteWriter& le24(std::uint64_t v) { return le(v, 3); }
    ByteWriter& le32(std::uint64_t v) { return le(v, 4); }
    ByteWriter& be16(std::uint64_t v) { return be(v, 2); }
    ByteWriter& be24(std::uint64_t v) { return be(v, 3); }
    ByteWriter& be32(std::uint64_t v) { return be(v, 4); }

    // The low `width` bytes of v, least significant first.
    ByteWriter& le(std::uint64_t v, int width) {
        std::uint8_t* p = room(static_cast<std::size_t>(width));
        for (int i = 0; i < width; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
        return *this;
    }
    // The low `width` bytes of v, most significant first.
    ByteWriter& be(std::uint64_t v, int width) {
        std::uint8_t* p = room(static_cast<std::size_t>(width));
        for (int i = 0; i < width; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * (width - 1 - i)));
        return *this;
    }
    // The bytes of `text` as they stand.
    ByteWriter& bytes(std::string_view text) {
        std::uint8_t* p = room(text.size());
        for (std::size_t i = 0; i < text.size(); ++i) p[i] = static_cast<std::uint8_t>(text[i]);
        return *this;
    }
    ByteWriter& bytes(std::span<const std::uint8_t> block) {
        std::uint8_t* p = room(block.size());
        for (std::size_t i = 0; i < block.size(); ++i) p[i] = block[i];
        return *this;
    }
    // A field of `count` bytes: `text` cut to the field, zero bytes after it.
    ByteWriter& field(std::string_view text, std::size_t count) {
        std::uint8_t* p = room(count);
        for (std::size_t i = 0; i < count; ++i) p[i] = i < text.size() ? static_cast<std::uint8_t>(text[i]) : 0;
        return *this;
    }
    ByteWriter& zeros(std::size_t count) { return field({}, count); }

private:
    std::uint8_t* room(std::size_t count) {
        if (out_.size() < pos_ + count) out_.resize(pos_ + count, 0);
        std::uint8_t* p = out_.data() + pos_;
        pos_ += count;
        return p;
    }

    std::vector<std::uint8_t>& out_;
    std::size_t pos_;
};

// n rounded up to a multiple of 4: the alignment of pack members and SHPI records.
constexpr std::uint64_t round4(std::uint64_t n) {
    return (n + 3) & ~std::uint64_t{3};
}

} // namespace nardex
