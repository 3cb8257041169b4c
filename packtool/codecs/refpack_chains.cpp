// Building the candidate links segment by segment, joining the segments, and the search itself.
#include "codecs/refpack_chains.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace nardex {

namespace {

// Count of equal bytes of a and b, at most `limit`.
inline std::int64_t commonlength(const std::uint8_t* a, const std::uint8_t* b, std::int64_t limit) {
    std::int64_t n = 0;
    while (n + 8 <= limit) {
        std::uint64_t x, y;
        std::memcpy(&x, a + n, 8);
        std::memcpy(&y, b + n, 8);
        if (x != y) return n + (__builtin_ctzll(x ^ y) >> 3);
        n += 8;
    }
    while (n < limit && a[n] == b[n]) ++n;
    return n;
}

// Small inputs get small tables, a head for every four positions; the size only sets the speed.
int tablebits(std::int64_t size) {
    int bits = 10;
    while (bits < 16 && (std::int64_t(4) << bits) < size) ++bits;
    return bits;
}

} // namespace

RefpackChains::RefpackChains(const std::uint8_t* data, std::int64_t size, int segments, int hashbits)
    : data_(data), size_(size), positions_(std::max<std::int64_t>(0, size - 2)) {
    // Segments start at multiples of 4 so that no two share a byte of the high plane.
    segments_ = int(std::max<std::int64_t>(1, std::min<std::int64_t>(segments, positions_ / 4)));
    segment_ = ((positions_ + segments_ - 1) / segments_ + 3) & ~std::int64_t(3);
    const int bits = hashbits > 0 ? std::min(hashbits, 16) : tablebits(size);
    hashshift_ = 64 - bits;
    tablesize_ = std::size_t(1) << bits;
    if (positions_ <= widelinks) {
        wide_.reset(new std::uint8_t[std::size_t(3 * positions_ + 1)]);
        wide_[std::size_t(3 * positions_)] = 0; // read with the last link
    } else
        low_.reset(new std::uint16_t[std::size_t(positions_)]);
    high_.assign(std::size_t(positions_ + 3) / 4, 0);
    // Everything is taken here, so that the threads that build allocate nothing.
    tables_.resize(std::size_t(segments_));
    for (auto& t : tables_) t.reset(new std::int32_t[tablesize_]);
    deferred_.assign(std::size_t(segments_), 0);
}

// The start of the slot that holds q: q itself unless q lies in a run of one byte, whose slots
// start at the run's first position and every maxrun + 1 positions after it.
std::int64_t RefpackChains::slotstart(std::int64_t q) const {
    const std::uint8_t a = data_[q];
    if (data_[q + 1] != a) return q;
    std::int64_t first = q;
    while (first > 0 && data_[first - 1] == a) --first;
    return first + (q - first) / (maxrun + 1) * (maxrun + 1);
}

void RefpackChains::build(int k) {
    const std::int64_t from = segmentstart(k), to = segmentstart(k + 1);
    std::int32_t* heads = tables_[std::size_t(k)].get();
    std::fill(heads, heads + tablesize_, -1);
    // Links whose candidates lie in earlier segments wait for resolve(); the first segment has none.
    const std::uint32_t elsewhere = k > 0 ? unresolved : none;
    std::int64_t own = from > 0 ? slotstart(from - 1) : -1; // the slot of the position before p
    std::uint32_t ownlink = none;                           // its link, once it lies in this segment
    std::uint32_t high = 0;                                 // high bits of the four positions at hand
    for (std::int64_t p = from; p < to; ++p) {
        const std::uint8_t a = data_[p];
        const std::uint32_t h = hash(p);
        std::uint32_t v;
        if (p > 0 && data_[p - 1] == a && data_[p + 1] == a && p - own <= maxrun) {
            // Inside a run the own slot is passed over: the position shares its candidates,
            // except at the run's last pair, whose third byte differs.
            if (data_[p + 2] == a) {
                v = inrun + std::uint32_t(p - own);
            } else {
                const std::int32_t head = heads[h];
                if (head == own) // another key on the same hash: the own slot heads the chain
                    v = ownlink >= unresolved ? unresolved + std::uint32_t(p - own)
                                              : distance(p, ownlink ? own - std::int64_t(ownlink) : -1);
                else if (head >= 0)
                    v = distance(p, head);
                else
                    v = elsewhere ? unresolved + std::uint32_t(p - own) : none;
            }
        } else {
            const std::int32_t head = heads[h];
            v = head >= 0 ? distance(p, head) : elsewhere;
            heads[h] = std::int32_t(p);
            own = p;
            ownlink = v;
        }
        setlow(p, v);
        high |= (v >> 16) << ((p & 3) * 2);
        if ((p & 3) == 3 || p + 1 == to) {
            high_[std::size_t(p >> 2)] = std::uint8_t(high);
            high = 0;
        }
    }
}

void RefpackChains::merge(int slice, int slices) {
    const std::size_t from = tablesize_ * std::size_t(slice) / std::size_t(slices);
    const std::size_t to = tablesize_ * std::size_t(slice + 1) / std::size_t(slices);
    for (int k = 1; k < segments_; ++k) {
        const std::int32_t* before = tables_[std::size_t(k - 1)].get();
        std::int32_t* table = tables_[std::size_t(k)].get();
        for (std::size_t h = from; h < to; ++h)
            if (table[h] < 0) table[h] = before[h];
    }
}

bool RefpackChains::resolve(int k) {
    if (k == 0) return true;
    const std::int64_t from = segmentstart(k), to = segmentstart(k + 1);
    for (std::int64_t group = from; group < to; group += 4) {
        const std::uint8_t high = high_[std::size_t(group >> 2)];
        if (!(high & (high >> 1) & 0x55)) continue; // no unresolved link among these four
        for (std::int64_t p = group; p < std::min(group + 4, to); ++p) {
            const std::uint32_t v = link(p);
            if (v < unresolved) continue;
            const std::int64_t own = v > unresolved ? p - (v - unresolved) : -1;
            // The newest slot start of the hash in the segments before this one, if in the window.
            std::int64_t c = tables_[std::size_t(k - 1)][hash(p)];
            if (p - c > window) c = -1;
            if (c >= 0 && c == own)
                ++deferred_[std::size_t(k)]; // needs the own slot's link, resolved elsewhere: stays open
            else
                setlink(p, distance(p, c));
        }
    }
    return deferred_[std::size_t(k)] == 0;
}

void RefpackChains::settle() {
    for (int k = 0; k < segments_; ++k) {
        if (!deferred_[std::size_t(k)]) continue;
        for (std::int64_t p = segmentstart(k); p < segmentstart(k + 1); ++p) {
            const std::uint32_t v = link(p);
            if (v >= unresolved) setlink(p, distance(p, older(p - (v - unresolved))));
        }
        deferred_[std::size_t(k)] = 0;
    }
}

void RefpackChains::dropbuildtables() {
    for (auto& t : tables_) t.reset();
}

void RefpackChains::release() {
    dropbuildtables();
    wide_.reset();
    low_.reset();
    high_ = {};
}

RefpackChains::Match RefpackChains::find(std::int64_t pos) const {
    std::int64_t steps = 0;
    return search<void, false>(pos, nullptr, steps);
}

RefpackChains::Match RefpackChains::find(std::int64_t pos, const RefpackLongChains& longer,
                                         std::int64_t& longsteps) const {
    return search<RefpackLongChains, false>(pos, &longer, longsteps);
}

RefpackChains::Match RefpackChains::find(std::int64_t pos, std::int64_t& longsteps) const {
    return search<void, false>(pos, nullptr, longsteps);
}

RefpackChains::Match RefpackChains::findpassable(std::int64_t pos, std::int64_t& passable) const {
    return search<void, true>(pos, nullptr, passable);
}

template <class Longer, bool passable>
RefpackChains::Match RefpackChains::search(std::int64_t pos, const Longer* longer, std::int64_t& longsteps) const {
    const std::int64_t windowstart = std::max<std::int64_t>(0, pos - window);
    const std::int64_t limit = std::min(longest, size_ - pos - 1); // never the last byte
    const std::uint32_t v = link(pos);
    std::int64_t c = v <= inrun ? older(pos) : older(pos - (v - inrun));
    const std::uint8_t* here = data_ + pos;
    Match best;
    // A candidate must beat this to be a match: one byte short of the shortest copy.
    std::int64_t bestlength = shortest - 1;
    int level = -1; // the chain followed: -1 this one's, else the level of `longer`
    const auto next = [&](std::int64_t at) {
        if constexpr (std::is_void_v<Longer>)
            return older(at);
        else {
            if (level >= 0) {
                const std::uint32_t d = longer->distance(level, at);
                return d ? at - std::int64_t(d) : -1;
            }
            return older(at);
        }
    };
    std::int64_t steps = 0; // candidates met once the best is 4 bytes long
    for (; c >= windowstart; c = next(c)) {
        const std::uint8_t* there = data_ + c;
        if constexpr (passable) {
            // A longer chain's walk meets only the candidates that share its key.
            const std::int64_t key = RefpackLongChains::keylengths[bestlength >= RefpackLongChains::keylengths[1]];
            steps += bestlength >= key && std::memcmp(there, here, std::size_t(key)) != 0;
        } else {
            steps += bestlength >= 4;
        }
        // Only a candidate that matches one byte more than the best so far can beat it; the
        // count below also settles candidates of other keys that share the hash.
        if (there[bestlength] != here[bestlength]) continue;
        const std::int64_t n = commonlength(there, here, limit);
        if (n == limit) {
            longsteps += steps;
            return {c, n};
        }
        if (n > bestlength) {
            bestlength = n;
            best = {c, n};
            if constexpr (!std::is_void_v<Longer>)
                while (level + 1 < Longer::levels && n >= Longer::keylengths[level + 1]) ++level;
        }
    }
    longsteps += steps;
    return best;
}

namespace {

// A ring of a window (or of the input, if smaller) holds every position a search can reach.
std::int64_t ringsize(std::int64_t size) {
    std::int64_t ring = 1024;
    while (ring < std::min<std::int64_t>(size, RefpackChains::window)) ring *= 2;
    return ring;
}

} // namespace

std::int64_t RefpackLongChains::footprint(std::int64_t size) {
    const std::int64_t ring = ringsize(size);
    return levels * (ring * 2 + ring / 8 + (std::int64_t(4) << (tablebits(ring) - 1)));
}

RefpackLongChains::RefpackLongChains(const RefpackChains& chains)
    : chains_(chains), data_(chains.data_), size_(chains.size_) {
    const std::int64_t ring = ringsize(size_);
    mask_ = ring - 1;
    const int bits = std::min(tablebits(ring) - 1, 64 - chains.hashshift_); // as few heads as the chains have
    hashshift_ = 64 - bits;
    headcount_ = std::size_t(1) << bits;
    for (int l = 0; l < levels; ++l) {
        low_[l].reset(new std::uint16_t[std::size_t(ring)]);
        high_[l].reset(new std::uint8_t[std::size_t(ring / 8)]);
        heads_[l].reset(new std::int32_t[headcount_]);
    }
    restart(0);
}

void RefpackLongChains::restart(std::int64_t from) {
    for (auto& h : heads_) std::fill(h.get(), h.get() + headcount_, -1);
    added_ = from;
    own_ = from > 0 ? chains_.slotstart(from - 1) : -1;
}

void RefpackLongChains::advance(std::int64_t pos) {
    if (pos < added_ || pos - added_ > RefpackChains::window)
        restart(std::max<std::int64_t>(0, pos - RefpackChains::window));
    // Positions whose key would pass the end are never reached: a longer match ends earlier.
    const std::int64_t both = std::min(pos, size_ - keylengths[1] + 1);
    const std::int64_t first = std::min(pos, size_ - keylengths[0] + 1);
    for (std::int64_t p = added_; p < first; ++p) {
        const std::uint8_t a = data_[p];
        // The same slots as the plain chain's: a run's positions after its slot start are no candidates.
        if (p > 0 && data_[p - 1] == a && data_[p + 1] == a && p - own_ <= RefpackChains::maxrun) continue;
        own_ = p;
        add(0, p);
        if (p < both) add(1, p);
    }
    added_ = std::max(added_, pos);
}

} // namespace nardex
