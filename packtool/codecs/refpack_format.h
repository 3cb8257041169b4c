// Writing refpack commands: the header, literal runs, the three copy forms and the end command,
// shared by the stored form and the real encoder.
#pragma once

#include "codecs/fbheader.h"
#include "host/files.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace nardex {

// Fatal for inputs the 24-bit size field cannot describe, before anything is written.
void checkcompressible(std::size_t length);

class RefpackWriter {
public:
    // Writes the 10 FB header; `capacity` bounds everything written after it.
    RefpackWriter(std::size_t uncompressed, std::size_t capacity) : out_(capacity + 5) {
        put(0x10);
        put(fbmarker);
        put(std::uint8_t(uncompressed >> 16));
        put(std::uint8_t(uncompressed >> 8));
        put(std::uint8_t(uncompressed));
    }

    std::size_t size() const { return length_; }

    // One literal command of 4 to 112 bytes (a multiple of 4).
    void literalrun(const std::uint8_t* bytes, std::size_t count) {
        put(std::uint8_t(0xE0 | (count / 4 - 1)));
        putbytes(bytes, count);
    }

    // Literal commands for all but the last count & 3 bytes, which travel with the next copy or
    // end command; gives that remainder.
    std::size_t literals(const std::uint8_t* bytes, std::size_t count) {
        while (count > 112) {
            literalrun(bytes, 112);
            bytes += 112;
            count -= 112;
        }
        if (count > 3) {
            std::size_t run = count & ~std::size_t(3);
            literalrun(bytes, run);
            count -= run;
        }
        return count;
    }

    // A copy of `count` bytes from `distance` back, preceded by `pending` (0 to 3) literal bytes.
    // False when no command form holds it.
    bool copy(const std::uint8_t* pending, std::size_t npending, std::size_t distance, std::size_t count) {
        const std::size_t d = distance - 1;
        if (d <= 0x3FF && count <= 10) {
            put(std::uint8_t(((d >> 8) << 5) + ((count - 3) << 2) + npending));
            put(std::uint8_t(d));
        } else if (d <= 0x3FFF && count <= 67) {
            put(std::uint8_t(0x80 + (count - 4)));
            put(std::uint8_t((npending << 6) + (d >> 8)));
            put(std::uint8_t(d));
        } else if (d <= 0x1FFFF && count <= 1028) {
            put(std::uint8_t(0xC0 + ((d >> 16) << 4) + (((count - 5) >> 8) << 2) + npending));
            put(std::uint8_t(d >> 8));
            put(std::uint8_t(d));
            put(std::uint8_t(count - 5));
        } else {
            return false;
        }
        putbytes(pending, npending);
        return true;
    }

    // The end command with the last 0 to 3 bytes.
    void end(const std::uint8_t* bytes, std::size_t count) {
        put(std::uint8_t(0xFC | count));
        putbytes(bytes, count);
    }

    Buffer finish() {
        out_.resize(length_);
        return std::move(out_);
    }

private:
    void put(std::uint8_t byte) { out_[length_++] = byte; }
    void putbytes(const std::uint8_t* bytes, std::size_t count) {
        if (count) std::memcpy(out_.data() + length_, bytes, count);
        length_ += count;
    }

    Buffer out_;
    std::size_t length_ = 0;
};

} // namespace nardex
