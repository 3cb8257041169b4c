// Writing refpack commands: the header, literal runs, the three copy forms and the end command,
// shared by the stored form and the real encoder.
#pragma once

#include "codecs/fbheader.h"
#include "codecs/refpack_commands.h"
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
        put(std::uint8_t(refpack::literalfirst | (count / refpack::literalunit - 1)));
        putbytes(bytes, count);
    }

    // Literal commands for all but the last count & 3 bytes, which travel with the next copy or
    // end command; gives that remainder.
    std::size_t literals(const std::uint8_t* bytes, std::size_t count) {
        while (count > refpack::maxliteralrun) {
            literalrun(bytes, refpack::maxliteralrun);
            bytes += refpack::maxliteralrun;
            count -= refpack::maxliteralrun;
        }
        if (count > refpack::maxcarried) {
            std::size_t run = count & ~std::size_t(refpack::literalunit - 1);
            literalrun(bytes, run);
            count -= run;
        }
        return count;
    }

    // A copy of `count` bytes from `distance` back, preceded by `pending` (0 to 3) literal bytes.
    // False when no command form holds it.
    bool copy(const std::uint8_t* pending, std::size_t npending, std::size_t distance, std::size_t count) {
        using refpack::longcopy, refpack::mediumcopy, refpack::shortcopy;
        const std::size_t d = distance - 1; // stored; a distance of 0 fits no form
        if (d < shortcopy::maxdistance && count <= shortcopy::maxcount) {
            put(std::uint8_t(shortcopy::first + ((d >> 8) << 5) + ((count - shortcopy::mincount) << 2) + npending));
            put(std::uint8_t(d));
        } else if (d < mediumcopy::maxdistance && count <= mediumcopy::maxcount) {
            put(std::uint8_t(mediumcopy::first + (count - mediumcopy::mincount)));
            put(std::uint8_t((npending << 6) + (d >> 8)));
            put(std::uint8_t(d));
        } else if (d < longcopy::maxdistance && count <= longcopy::maxcount) {
            put(std::uint8_t(longcopy::first + ((d >> 16) << 4) + (((count - longcopy::mincount) >> 8) << 2) +
                             npending));
            put(std::uint8_t(d >> 8));
            put(std::uint8_t(d));
            put(std::uint8_t(count - longcopy::mincount));
        } else {
            return false;
        }
        putbytes(pending, npending);
        return true;
    }

    // The end command with the last 0 to 3 bytes.
    void end(const std::uint8_t* bytes, std::size_t count) {
        put(std::uint8_t(refpack::endfirst | count));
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
