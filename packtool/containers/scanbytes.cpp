// Bounds-checked directory reading, served through a window onto the container so that a
// directory at the start of a large file on disk is read in a few large reads.
#include "containers/scanbytes.h"

#include <algorithm>

namespace nardex {

namespace {
// Serves directory fields and names from a cached stretch of a plain file, or straight from the
// bytes held in memory for other containers. Each read passes through the window function, which
// checks the range before touching anything. A refill overwrites the cache, so bytes seen through
// an earlier view are gone.
constexpr std::size_t windowsize = 64 * 1024;
}

ScanBytes::ScanBytes(listentry& container) : container_(container), size_(container.state->size) {}

const std::uint8_t* ScanBytes::window(std::uint64_t at, std::size_t n) {
    need(at, n);
    const liststate& s = *container_.state;
    if (!s.plainfile) return s.data.data() + at;
    if (at < cachestart_ || at + n > cachestart_ + cache_.size()) {
        // The range check above keeps this from falling below n. At 90000 in a file of 100000
        // bytes, a 6-byte request loads the remaining 10000.
        std::size_t length = static_cast<std::size_t>(std::min<std::uint64_t>(std::max(n, windowsize), size_ - at));
        cache_.assign(length, 0);
        cachestart_ = at;
        if (readlistat(container_, at, cache_.data(), length) != length) throw CorruptDirectory{};
    }
    return cache_.data() + (at - cachestart_);
}

ByteReader ScanBytes::view(std::uint64_t at, std::size_t n) {
    return {window(at, n), n};
}

std::uint32_t ScanBytes::u8(std::uint64_t at) {
    return view(at, 1).u8(0);
}
std::uint32_t ScanBytes::le16(std::uint64_t at) {
    return view(at, 2).le16(0);
}
std::uint32_t ScanBytes::le32(std::uint64_t at) {
    return view(at, 4).le32(0);
}

ByteReader ScanBytes::head() {
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(size_, headsize));
    return view(0, n);
}

std::string ScanBytes::cstring(std::uint64_t at, std::uint64_t& end) {
    std::string name;
    // Needs no bound of its own: without a zero byte, the read at the container's end throws.
    for (std::uint64_t p = at;; ++p) {
        std::uint8_t c = u8(p);
        if (c == 0) {
            end = p + 1;
            return name;
        }
        name += static_cast<char>(c);
    }
}

std::string ScanBytes::fixed(std::uint64_t at, std::size_t n) {
    return view(at, n).text(0, n);
}

} // namespace nardex
