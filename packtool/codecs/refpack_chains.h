// The match search of the real refpack encoder: for every position of the input, a link to the
// candidates its search visits, so that the match at any position can be looked up by any
// thread in any order once the links are built.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace nardex {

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
    static constexpr std::int64_t window = 0x20000; // farthest distance of a copy
    static constexpr std::int64_t longest = 1028;   // longest copy
    static constexpr std::int64_t maxrun = 65534;   // extra positions one slot's run may cover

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

private:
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

} // namespace nardex
