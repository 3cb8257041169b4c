// Bounds-checked directory reading, served through a window onto the container so that a
// directory at the start of a large file on disk is read in a few large reads.
#include "containers/scanbytes.h"

#include <algorithm>

namespace nardex {

namespace {
constexpr std::size_t windowsize = 64 * 1024;
}

scanbytes::scanbytes(listentry& container) : container_(container), size_(container.state->size) {}

const std::uint8_t* scanbytes::window(std::uint64_t at, std::size_t n) {
    need(at, n);
    const liststate& s = *container_.state;
    if (!s.plainfile) return s.data.data() + at;
    if (at < cachestart_ || at + n > cachestart_ + cache_.size()) {
        std::size_t length = static_cast<std::size_t>(std::min<std::uint64_t>(std::max(n, windowsize), size_ - at));
        cache_.assign(length, 0);
        cachestart_ = at;
        if (readlistat(container_, at, cache_.data(), length) != length) throw corruptdirectory{};
    }
    return cache_.data() + (at - cachestart_);
}

std::uint8_t scanbytes::u8(std::uint64_t at) { return *window(at, 1); }

std::uint32_t scanbytes::le16(std::uint64_t at) {
    const std::uint8_t* p = window(at, 2);
    return p[0] | (std::uint32_t{p[1]} << 8);
}

std::uint32_t scanbytes::le32(std::uint64_t at) {
    const std::uint8_t* p = window(at, 4);
    return p[0] | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[3]} << 24);
}

std::uint32_t scanbytes::be16(std::uint64_t at) {
    const std::uint8_t* p = window(at, 2);
    return (std::uint32_t{p[0]} << 8) | p[1];
}

std::uint32_t scanbytes::be24(std::uint64_t at) {
    const std::uint8_t* p = window(at, 3);
    return (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
}

std::uint32_t scanbytes::be32(std::uint64_t at) {
    const std::uint8_t* p = window(at, 4);
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

bool scanbytes::starts(std::uint64_t at, std::string_view magic) {
    if (!has(at, magic.size())) return false;
    return std::equal(magic.begin(), magic.end(), window(at, magic.size()),
                      [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
}

std::string scanbytes::cstring(std::uint64_t at, std::uint64_t& end) {
    std::string name;
    for (std::uint64_t p = at;; ++p) {
        std::uint8_t c = u8(p);
        if (c == 0) {
            end = p + 1;
            return name;
        }
        name += static_cast<char>(c);
    }
}

std::string scanbytes::fixed(std::uint64_t at, std::size_t n) {
    const std::uint8_t* p = window(at, n);
    std::size_t len = static_cast<std::size_t>(std::find(p, p + n, 0) - p);
    return std::string(reinterpret_cast<const char*>(p), len);
}

} // namespace nardex
