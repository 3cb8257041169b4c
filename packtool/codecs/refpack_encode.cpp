// The real refpack encoder: every position is recorded under its two-byte key, runs of one
// repeated pair share one slot, and each search takes the longest match among the slot starts
// of the key inside the 128 KiB window, the newest on a tie, ending early at the longest length.
#include "codecs/compression.h"

#include "codecs/refpack_format.h"
#include "host/host.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace nardex {

namespace {

constexpr std::int64_t window = 0x20000;  // farthest distance of a copy
constexpr std::int64_t longest = 1028;    // longest copy
constexpr std::int64_t maxrun = 65534;    // extra positions one slot's run may cover
constexpr std::int64_t progressstep = 10000;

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

struct Match {
    std::int64_t position = -1;
    std::int64_t length = 0;
};

// Every position joins the newest slot of its two-byte key when it continues that slot's run;
// otherwise it starts a new slot. Only slot starts are ever candidates, and the newest slot of
// the searched key is passed over. The slot starts are chained newest first by their first
// three bytes instead of two: a candidate whose third byte differs is never a match, so the
// walk skips those without reading them. Its order, and the early end, stay those of the key's
// chain, so the match found is the same.
class MatchFinder {
public:
    MatchFinder(const std::uint8_t* data, std::int64_t size)
        : data_(data), size_(size), slots_(static_cast<Slot*>(std::calloc(65536, sizeof(Slot)))) {
        if (!slots_) throw std::bad_alloc();
        // Small inputs get small tables; the ring must hold every position of the window.
        int bits = 10;
        while (bits < 17 && (std::int64_t(1) << bits) < size) ++bits;
        hashshift_ = 64 - bits;
        const std::int64_t ring = std::int64_t(1) << (bits + 1);
        ringmask_ = ring - 1;
        heads_.assign(std::size_t(1) << bits, -1);
        older_.assign(std::size_t(ring), -1);
    }

    void insert(std::int64_t pos) {
        Slot& slot = slots_.get()[key(pos)];
        if (slot.startplus1 > 0 && slot.startplus1 + slot.run == pos && slot.run < maxrun) {
            ++slot.run;
            return;
        }
        slot.startplus1 = std::int32_t(pos + 1);
        slot.run = 0;
        if (pos + 3 > size_) return;
        std::int32_t& head = heads_[hash(pos)];
        older_[pos & ringmask_] = head;
        head = std::int32_t(pos);
    }

    // The match for `pos`, which must already be inserted.
    Match find(std::int64_t pos) const {
        const std::int64_t windowstart = std::max<std::int64_t>(0, pos - window);
        const std::int64_t limit = std::min(longest, size_ - pos - 1); // never the last byte
        const std::int64_t own = slots_.get()[key(pos)].startplus1 - 1;
        const std::uint8_t* here = data_ + pos;
        Match best;
        std::int64_t bestlength = 2;
        for (std::int64_t c = heads_[hash(pos)]; c >= windowstart; c = older_[c & ringmask_]) {
            const std::uint8_t* there = data_ + c;
            // Only a candidate that matches one byte more than the best so far can beat it;
            // the count below also settles candidates of other keys that share the hash.
            if (c == own || there[bestlength] != here[bestlength]) continue;
            const std::int64_t n = commonlength(there, here, limit);
            if (n == limit) return {c, n};
            if (n > bestlength) {
                bestlength = n;
                best = {c, n};
            }
        }
        return best;
    }

private:
    int key(std::int64_t pos) const { return data_[pos] | (data_[pos + 1] << 8); }

    // The first three bytes, hashed to the table's size.
    std::uint32_t hash(std::int64_t pos) const {
        const std::uint32_t v = data_[pos] | (data_[pos + 1] << 8) | (std::uint32_t(data_[pos + 2]) << 16);
        return std::uint32_t((v * 0x9E3779B97F4A7C15ull) >> hashshift_);
    }

    const std::uint8_t* data_;
    std::int64_t size_;
    // The newest slot of each key, start + 1 so that the zeroed table means "no slot yet";
    // zeroed pages from calloc cost nothing until a key is used, which keeps small inputs cheap.
    struct Slot {
        std::int32_t startplus1;
        std::int32_t run;
    };
    struct FreeSlots {
        void operator()(Slot* p) const { std::free(p); }
    };
    std::unique_ptr<Slot, FreeSlots> slots_;
    std::vector<std::int32_t> heads_;
    std::vector<std::int32_t> older_;
    std::int64_t ringmask_ = 0;
    int hashshift_ = 0;
};

bool acceptable(std::int64_t length, std::int64_t distance) {
    return (length >= 3 && distance <= 1024) || (length >= 4 && distance <= 16384) ||
           (length >= 5 && distance <= window);
}

void printprogress(std::int64_t pos, std::int64_t size, std::size_t out) {
    printmsg("compressing %d/%d (%d%%%%) (OUT %d %d%%%%)%c", int(pos), int(size), int(pos * 100 / size), int(out),
             int(std::int64_t(out) * 100 / pos), 13);
}

} // namespace

Buffer refpackencode(const std::uint8_t* data, std::size_t length) {
    checkcompressible(length);
    const std::int64_t size = std::int64_t(length);
    RefpackWriter out(length, length + length / 112 + 16);
    std::int64_t pos = 1, pending = 0, threshold = -1;
    if (size > 3) {
        MatchFinder finder(data, size);
        finder.insert(0);
        while (pos < size - 3) {
            if (pos > threshold) {
                printprogress(pos, size, out.size());
                threshold += progressstep;
            }
            finder.insert(pos);
            const Match m = finder.find(pos);
            if (m.position >= 0 && acceptable(m.length, pos - m.position)) {
                std::size_t left = out.literals(data + pending, std::size_t(pos - pending));
                if (!out.copy(data + pos - left, left, std::size_t(pos - m.position), std::size_t(m.length)))
                    fatalerror("compression failed, too long data (shouldn't happen)");
                for (std::int64_t p = pos + 1; p < pos + m.length; ++p) finder.insert(p);
                pos += m.length;
                pending = pos;
            } else {
                ++pos;
            }
        }
    }
    std::size_t left = out.literals(data + pending, std::size_t(size - pending));
    out.end(data + size - left, left);
    printmsg("%s%c", std::string(79, ' ').c_str(), 13);
    printmsg("old size %d, new size %d\n", int(size), int(out.size()));
    return out.finish();
}

} // namespace nardex
