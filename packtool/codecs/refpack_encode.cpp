// The real refpack encoder: every position is recorded under its two-byte key, runs of one
// repeated pair share one slot, and each search takes the longest match among the slot starts
// of the key inside the 128 KiB window, the newest on a tie.
#include "codecs/compression.h"

#include "codecs/refpack_format.h"
#include "host/host.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace nardex {

namespace {

constexpr std::int64_t window = 0x20000;  // farthest distance of a copy
constexpr std::int64_t longest = 1028;    // longest copy
constexpr std::int64_t maxrun = 65534;    // extra positions one slot's run may cover
constexpr std::int64_t progressstep = 10000;

// The slot starts of every key, newest first. Only the newest slot of a key grows a run; the
// older starts are reached through `older`, a ring indexed by position that is large enough to
// hold every start inside the window.
class SlotIndex {
public:
    explicit SlotIndex(const std::uint8_t* data) : data_(data), newest_(65536, -1), run_(65536, 0), older_(ringsize) {}

    static int key(const std::uint8_t* p) { return p[0] | (p[1] << 8); }

    void insert(std::int64_t pos) {
        int k = key(data_ + pos);
        std::int64_t start = newest_[k];
        if (start >= 0 && start + run_[k] + 1 == pos && run_[k] < maxrun) {
            ++run_[k];
            return;
        }
        older_[pos & ringmask] = std::int32_t(start);
        newest_[k] = std::int32_t(pos);
        run_[k] = 0;
    }

    // The candidate before `pos` in the walk: the newest slot's start is passed over.
    std::int64_t firstcandidate(std::int64_t pos) const { return older_[newest_[key(data_ + pos)] & ringmask]; }
    std::int64_t next(std::int64_t start) const { return older_[start & ringmask]; }

private:
    static constexpr std::int64_t ringsize = std::int64_t(1) << 18; // above window + 1
    static constexpr std::int64_t ringmask = ringsize - 1;
    const std::uint8_t* data_;
    std::vector<std::int32_t> newest_;
    std::vector<std::int32_t> run_;
    std::vector<std::int32_t> older_;
};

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

// The longest match for `pos` among the candidates inside the window; the newest wins a tie.
// A candidate reaching the longest possible length ends the search at once.
Match findmatch(const SlotIndex& slots, const std::uint8_t* data, std::int64_t size, std::int64_t pos) {
    const std::int64_t windowstart = std::max<std::int64_t>(0, pos - window);
    const std::int64_t limit = std::min(longest, size - pos - 1); // never the last byte
    const std::uint8_t* here = data + pos;
    Match best;
    std::int64_t bestlength = 2;
    for (std::int64_t c = slots.firstcandidate(pos); c >= windowstart; c = slots.next(c)) {
        const std::uint8_t* there = data + c;
        // Only a candidate that matches one byte more than the best so far can beat it; the
        // first two bytes are equal by the key, so the first test is the third byte.
        if (there[bestlength] != here[bestlength]) continue;
        std::int64_t n = commonlength(there, here, limit);
        if (n == limit) return {c, n};
        if (n > bestlength) {
            bestlength = n;
            best = {c, n};
        }
    }
    return best;
}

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
        SlotIndex slots(data);
        slots.insert(0);
        while (pos < size - 3) {
            if (pos > threshold) {
                printprogress(pos, size, out.size());
                threshold += progressstep;
            }
            slots.insert(pos);
            Match m = findmatch(slots, data, size, pos);
            if (m.position >= 0 && acceptable(m.length, pos - m.position)) {
                std::size_t left = out.literals(data + pending, std::size_t(pos - pending));
                if (!out.copy(data + pos - left, left, std::size_t(pos - m.position), std::size_t(m.length)))
                    fatalerror("compression failed, too long data (shouldn't happen)");
                for (std::int64_t p = pos + 1; p < pos + m.length; ++p) slots.insert(p);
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
