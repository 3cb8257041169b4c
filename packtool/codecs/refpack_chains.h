// The match search of the real refpack encoder: for every position of the input, a link to the
// candidates its search visits, so that the match at any position can be looked up by any
// thread in any order once the links are built.
#pragma once

#include "codecs/refpack_commands.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace nardex {

class RefpackLongChains;

// Every position joins the newest slot of its two-byte key when it continues that slot's run
// (a run of one repeated byte, at most maxrun positions after the slot's start); otherwise it
// starts a slot. Only slot starts are candidates, and a search passes over the slot its own
// position belongs to. The slot starts are chained newest first by a hash of their first three
// bytes: a candidate whose third byte differs is never a match, so the walk skips those, in the
// same order and with the same early end as a walk of the key's slots, so the match found is
// the same. Which candidates a position sees depends only on the bytes before it, never on the
// matches taken, so every link is fixed before any search.
class RefpackChains {
public:
    static constexpr std::int64_t window = std::int64_t(refpack::longcopy::maxdistance); // farthest copy
    static constexpr std::int64_t longest = std::int64_t(refpack::longcopy::maxcount);   // longest copy
    static constexpr std::int64_t shortest = std::int64_t(refpack::shortcopy::mincount); // shortest copy
    static constexpr std::int64_t maxrun = 65534; // extra positions one slot's run may cover

    struct Match {
        std::int64_t position = -1;
        std::int64_t length = 0;
    };

    // Splits the positions into `segments` (at least 1) built apart and then joined. The
    // chains have 2^hashbits heads (0: sized to the input), which sets only the speed.
    RefpackChains(const std::uint8_t* data, std::int64_t size, int segments, int hashbits = 0);

    int segments() const { return segments_; }
    // Links of segment k, from its own positions alone; the segments may run at the same time.
    void build(int k);
    // After every build, for one of `slices` parts of the hash values: each segment's table
    // learns the newest slot starts of the segments before it.
    void merge(int slice, int slices);
    // After every merge: links to earlier segments for segment k; gives false when it left
    // some for settle(), which runs alone after every resolve.
    bool resolve(int k);
    void settle();
    // The tables of the build are no longer needed once every segment is resolved.
    void dropbuildtables();
    // Lets every link go; no search may follow.
    void release();

    // The longest match at `pos` among its candidates in the window, the newest on a tie, at
    // most `longest` long and never reaching the last byte; none when no candidate matches
    // three bytes. Needs 1 <= pos < size - 3.
    Match find(std::int64_t pos) const;
    // The same, adding to `longsteps` the candidates met once the best was 4 bytes long.
    Match find(std::int64_t pos, std::int64_t& longsteps) const;
    // The same match, met along `longer` once the best is long enough; longer must have added
    // every position before pos.
    Match find(std::int64_t pos, const RefpackLongChains& longer, std::int64_t& longsteps) const;
    // The plain walk, adding to `passable` the candidates a walk along the longer chains would
    // pass over (but for keys that share their hash).
    Match findpassable(std::int64_t pos, std::int64_t& passable) const;

private:
    friend class RefpackLongChains;

    template <class Longer, bool passable>
    Match search(std::int64_t pos, const Longer* longer, std::int64_t& longsteps) const;

    // A link is 18 bits: 0 none; 1 to window: distance back to the next older candidate;
    // inrun + d: a position inside the run of the slot starting d back, which shares that
    // slot's candidates; unresolved + d: not yet known (d = 0, or the own slot's distance),
    // the only values whose two high bits are both set.
    static constexpr std::uint32_t none = 0;
    static constexpr std::uint32_t inrun = std::uint32_t(window);
    static constexpr std::uint32_t unresolved = 3u << 16;
    static_assert(inrun + maxrun < unresolved && unresolved + maxrun < (1u << 18));

    // Inputs up to widelinks bytes keep each link whole in three bytes, read in one load; larger
    // ones keep its low 16 bits in one plane and, like every input, its two high bits in another
    // (so that a link costs 2.25 bytes and the encode stays within three times its input).
    static constexpr std::int64_t widelinks = 8 << 20;

    std::uint32_t link(std::int64_t p) const {
        if (wide_) {
            std::uint32_t v = 0;
            std::memcpy(&v, wide_.get() + 3 * p, 3);
            return v;
        }
        return low_[std::size_t(p)] | (std::uint32_t(high_[std::size_t(p >> 2)] >> ((p & 3) * 2)) & 3) << 16;
    }
    void setlow(std::int64_t p, std::uint32_t v) {
        if (wide_)
            std::memcpy(wide_.get() + 3 * p, &v, 3); // little-endian: the low three bytes
        else
            low_[std::size_t(p)] = std::uint16_t(v);
    }
    void setlink(std::int64_t p, std::uint32_t v) {
        setlow(p, v);
        std::uint8_t& h = high_[std::size_t(p >> 2)];
        const int shift = int(p & 3) * 2;
        h = std::uint8_t((h & ~(3 << shift)) | ((v >> 16) << shift));
    }
    // The next older candidate after slot start c, or -1. Only once every link is built: the
    // wide read takes a byte of the next link with it.
    std::int64_t older(std::int64_t c) const {
        std::uint32_t v;
        if (wide_) {
            std::memcpy(&v, wide_.get() + 3 * c, 4);
            v &= 0xFFFFFF;
        } else {
            v = link(c);
        }
        return v ? c - std::int64_t(v) : -1;
    }
    std::uint32_t hash(std::int64_t p) const {
        const std::uint32_t v = data_[p] | (data_[p + 1] << 8) | (std::uint32_t(data_[p + 2]) << 16);
        return std::uint32_t((v * 0x9E3779B97F4A7C15ull) >> hashshift_);
    }
    std::uint32_t distance(std::int64_t p, std::int64_t c) const {
        return c >= 0 && p - c <= window ? std::uint32_t(p - c) : none;
    }
    std::int64_t slotstart(std::int64_t q) const;
    std::int64_t segmentstart(int k) const { return std::min<std::int64_t>(std::int64_t(k) * segment_, positions_); }

    const std::uint8_t* data_;
    std::int64_t size_, positions_, segment_;
    int segments_, hashshift_ = 0;
    std::unique_ptr<std::uint8_t[]> wide_;
    std::unique_ptr<std::uint16_t[]> low_;
    std::vector<std::uint8_t> high_;
    // The newest slot start of each hash within each segment, while building.
    std::vector<std::unique_ptr<std::int32_t[]>> tables_;
    std::size_t tablesize_ = 0;
    // Per segment: how many links follow those of an own slot in an earlier segment.
    std::vector<std::int64_t> deferred_;
};

// The slot starts of the last window of positions chained again by a hash of their first 4 and
// of their first 8 bytes, added in order as a search moves forward. Once the best match so far
// is that long, every candidate that could be longer shares those bytes and so lies on the
// longer key's chain, which the search follows from the best match on: it meets the same
// candidates that could win, in the same order, and passes over fewer that cannot.
class RefpackLongChains {
public:
    static constexpr int levels = 2;
    static constexpr std::int64_t keylengths[levels] = {4, 8};

    explicit RefpackLongChains(const RefpackChains& chains);
    // The bytes taken for an input of `size` bytes.
    static std::int64_t footprint(std::int64_t size);

    // Adds the slot starts before pos. Moving back, or forward by more than a window, starts
    // again from a window before pos.
    void advance(std::int64_t pos);

    // The distance back from slot start c to the next older one on the chain of `level`, which
    // holds c; 0 for none within the window. Past the window the distances are stale.
    std::uint32_t distance(int level, std::int64_t c) const {
        const std::size_t i = std::size_t(c & mask_);
        return low_[level][i] | std::uint32_t(high_[level][i >> 3] >> (i & 7) & 1) << 16;
    }

private:
    std::uint32_t hash(int level, std::int64_t p) const {
        std::uint64_t v;
        if (level == 0) {
            std::uint32_t w;
            std::memcpy(&w, data_ + p, 4);
            v = w;
        } else {
            std::memcpy(&v, data_ + p, 8);
        }
        return std::uint32_t((v * 0x9E3779B97F4A7C15ull) >> hashshift_);
    }
    void add(int level, std::int64_t p) {
        std::int32_t& head = heads_[level][hash(level, p)];
        // 17 bits: a distance of a whole window or more reaches no candidate of a later search.
        const std::int64_t d = p - head;
        const std::uint32_t v = head >= 0 && d < RefpackChains::window ? std::uint32_t(d) : 0;
        const std::size_t i = std::size_t(p & mask_);
        low_[level][i] = std::uint16_t(v);
        std::uint8_t& h = high_[level][i >> 3];
        h = std::uint8_t((h & ~(1u << (i & 7))) | (v >> 16) << (i & 7));
        head = std::int32_t(p);
    }
    void restart(std::int64_t from);

    const RefpackChains& chains_;
    const std::uint8_t* data_;
    std::int64_t size_, mask_ = 0;
    int hashshift_ = 0;
    std::unique_ptr<std::uint16_t[]> low_[levels];
    std::unique_ptr<std::uint8_t[]> high_[levels];
    std::unique_ptr<std::int32_t[]> heads_[levels];
    std::size_t headcount_ = 0;
    std::int64_t added_ = 0, own_ = -1; // the next position to add; the slot of the one before
};

} // namespace nardex
