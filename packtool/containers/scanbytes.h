// Bounds-checked reading of a container's directory for the scanners: every field read past the
// container's end throws CorruptDirectory instead of reading on.
#pragma once

#include "containers/listentry.h"
#include "containers/scanners.h"
#include "host/bytes.h"

#include <cstdint>
#include <string>

namespace nardex {

class ScanBytes {
public:
    explicit ScanBytes(listentry& container);

    std::uint64_t size() const { return size_; }
    // True when n bytes exist at `at`.
    bool has(std::uint64_t at, std::uint64_t n) const { return at <= size_ && n <= size_ - at; }
    void need(std::uint64_t at, std::uint64_t n) const {
        if (!has(at, n)) throw CorruptDirectory{};
    }

    // The n bytes at `at`, for one record's fields; valid until the next read.
    ByteReader view(std::uint64_t at, std::size_t n);
    // The first bytes, as far as the header tests of pack recognition look.
    static constexpr std::size_t headsize = 32;
    ByteReader head();
    std::uint32_t u8(std::uint64_t at);
    std::uint32_t le16(std::uint64_t at);
    std::uint32_t le32(std::uint64_t at);
    // A name ending with a zero byte, which must lie inside the container; `end` gets the
    // position after the zero byte.
    std::string cstring(std::uint64_t at, std::uint64_t& end);
    // A name of a fixed field of n bytes, up to its first zero byte.
    std::string fixed(std::uint64_t at, std::size_t n);

    // An entry checked to lie inside the container.
    void checkextent(std::uint64_t offset, std::uint64_t length) const { need(offset, length); }

private:
    const std::uint8_t* window(std::uint64_t at, std::size_t n);

    listentry& container_;
    std::uint64_t size_;
    Buffer cache_;
    std::uint64_t cachestart_ = 0;
};

} // namespace nardex
