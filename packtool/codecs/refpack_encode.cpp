// The real refpack encoder: every position is recorded under its two-byte key, runs of one
// repeated pair share one slot, and each search takes the longest match among the slot starts
// of the key inside the 128 KiB window, the newest on a tie, ending early at the longest length.
// Every position is recorded in order whatever the matches are, so the match at a position
// depends only on the data: large inputs have them searched ahead by worker threads, chunk by
// chunk, while one pass in order takes those it lands on.
#include "codecs/compression.h"

#include "codecs/refpack_format.h"
#include "host/host.h"

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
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
    // `maxbits` caps the hash table, which only sets the speed; the ring must hold every
    // position of the window.
    MatchFinder(const std::uint8_t* data, std::int64_t size, int maxbits = 17)
        : data_(data), size_(size), slots_(static_cast<Slot*>(std::calloc(65536, sizeof(Slot)))) {
        if (!slots_) throw std::bad_alloc();
        const int ringbits = tablebits(size) + 1;
        const int bits = std::min(tablebits(size), maxbits);
        hashshift_ = 64 - bits;
        const std::int64_t ring = std::int64_t(1) << ringbits;
        ringmask_ = ring - 1;
        heads_.assign(std::size_t(1) << bits, -1);
        older_.assign(std::size_t(ring), -1);
    }

    // Heap bytes of the chains of one finder.
    static std::int64_t footprint(std::int64_t size, int maxbits) {
        return 4 * ((std::int64_t(1) << (tablebits(size) + 1)) + (std::int64_t(1) << std::min(tablebits(size), maxbits)));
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

    // Forgets every position and starts at `from` as if all before it had been recorded: only
    // the run of one byte pair that `from` may continue carries over, and a run's slots start
    // every maxrun + 1 positions from the run's first position.
    void restart(std::int64_t from) {
        std::fill(heads_.begin(), heads_.end(), -1);
        std::memset(slots_.get(), 0, 65536 * sizeof(Slot));
        if (from == 0 || data_[from - 1] != data_[from] || data_[from] != data_[from + 1]) return;
        std::int64_t first = from - 1;
        while (first > 0 && data_[first - 1] == data_[from]) --first;
        const std::int64_t covered = from - 1 - first;
        Slot& slot = slots_.get()[key(from - 1)];
        slot.startplus1 = std::int32_t(first + covered / (maxrun + 1) * (maxrun + 1) + 1);
        slot.run = std::int32_t(covered % (maxrun + 1));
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
    // Small inputs get small tables.
    static int tablebits(std::int64_t size) {
        int bits = 10;
        while (bits < 17 && (std::int64_t(1) << bits) < size) ++bits;
        return bits;
    }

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

// The matches of one pass in order, searched as it goes: positions inside a copy are only
// recorded.
class SerialMatches {
public:
    SerialMatches(const std::uint8_t* data, std::int64_t size) : finder_(data, size) { finder_.insert(0); }
    Match at(std::int64_t pos) {
        finder_.insert(pos);
        return finder_.find(pos);
    }
    void skip(std::int64_t pos, std::int64_t length) {
        for (std::int64_t p = pos + 1; p < pos + length; ++p) finder_.insert(p);
    }

private:
    MatchFinder finder_;
};

// The matches of the pass in order, searched ahead by worker threads in chunks of positions.
// Each chunk's search starts one window before it. A worker cannot know where the pass will
// enter its chunk, so it searches every position of the chunk's lead and then follows the
// pass that entered at the chunk's start; passes that meet go on together, and the rare pass
// that has not met it by the end of the lead is searched here in order until the next chunk.
// A bounded ring of chunk results keeps the memory small: workers wait while the pass has
// not used the oldest.
class ThreadedMatches {
public:
    ThreadedMatches(const std::uint8_t* data, std::int64_t size, const RefpackThreading& how, unsigned threads)
        : data_(data), size_(size), chunk_(std::max<std::int64_t>(16, std::int64_t(how.chunk))),
          lead_(std::int64_t(how.lead)), chunks_((size - 3 + chunk_ - 1) / chunk_) {
        // Each worker costs a finder and a chunk's results; with two spare results and the
        // pass's own finder they stay within twice the input plus 14 MiB.
        const std::int64_t results = 4 * chunk_, finder = MatchFinder::footprint(size, workerbits);
        const std::int64_t budget = 2 * size + (14 << 20) - 2 * results - finder;
        const std::int64_t workers =
            std::max<std::int64_t>(1, std::min({std::int64_t(threads), chunks_, budget / (finder + results)}));
        inflight_ = std::min(chunks_, workers + 2);
        done_.assign(std::size_t(inflight_), -1);
        results_.reserve(std::size_t(inflight_));
        for (std::int64_t i = 0; i < inflight_; ++i) results_.emplace_back(std::size_t(chunk_));
        finders_.reserve(std::size_t(workers));
        for (std::int64_t i = 0; i < workers; ++i) finders_.push_back(std::make_unique<MatchFinder>(data, size, workerbits));
        try {
            for (std::size_t i = 0; i < finders_.size(); ++i) threads_.emplace_back([this, i] { work(*finders_[i]); });
        } catch (...) {
            stopall();
            throw;
        }
    }
    ~ThreadedMatches() { stopall(); }
    ThreadedMatches(const ThreadedMatches&) = delete;
    ThreadedMatches& operator=(const ThreadedMatches&) = delete;

    Match at(std::int64_t pos) {
        if (pos >= currentend_) {
            const std::int64_t c = pos / chunk_;
            std::unique_lock lock(mutex_);
            consumed_ = c; // chunks before this one are never read again
            changed_.notify_all();
            changed_.wait(lock, [&] { return done_[std::size_t(c % inflight_)] == c; });
            currentstart_ = c * chunk_;
            currentend_ = currentstart_ + chunk_;
            current_ = results_[std::size_t(c % inflight_)].data();
        }
        const std::uint32_t r = current_[pos - currentstart_];
        if (r != unknown) {
            inorder_ = false;
            if (!r) return {};
            return {pos - std::int64_t(r & distancemask), std::int64_t(r >> distancebits)};
        }
        if (!inorder_ || inordernext_ != pos) {
            if (!own_) own_ = std::make_unique<MatchFinder>(data_, size_);
            const std::int64_t from = std::max<std::int64_t>(0, pos - window);
            own_->restart(from);
            for (std::int64_t p = from; p < pos; ++p) own_->insert(p);
            inorder_ = true;
        }
        own_->insert(pos);
        inordernext_ = pos + 1;
        return own_->find(pos);
    }
    void skip(std::int64_t pos, std::int64_t length) {
        if (!inorder_) return;
        for (std::int64_t p = pos + 1; p < pos + length; ++p) own_->insert(p);
        inordernext_ = pos + length;
    }

private:
    // A result is length << distancebits | distance, 0 when nothing is accepted.
    static constexpr int distancebits = 18;
    static constexpr std::uint32_t distancemask = (1u << distancebits) - 1;
    static constexpr std::uint32_t unknown = ~0u; // not searched
    static constexpr int workerbits = 15;          // hash table size of a worker's finder

    void work(MatchFinder& finder) {
        for (;;) {
            std::int64_t c;
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [&] { return stop_ || claimed_ >= chunks_ || claimed_ < consumed_ + inflight_; });
                if (stop_ || claimed_ >= chunks_) return;
                c = claimed_++;
            }
            search(finder, c, results_[std::size_t(c % inflight_)].data());
            {
                std::lock_guard lock(mutex_);
                done_[std::size_t(c % inflight_)] = c;
            }
            changed_.notify_all();
        }
    }

    void search(MatchFinder& finder, std::int64_t c, std::uint32_t* out) const {
        const std::int64_t start = c * chunk_, end = std::min(start + chunk_, size_ - 3);
        const std::int64_t from = std::max<std::int64_t>(0, start - window);
        finder.restart(from);
        for (std::int64_t p = from; p < start; ++p) finder.insert(p);
        std::int64_t next = start; // where the pass entering at the chunk's start lands next
        for (std::int64_t p = start; p < end; ++p) {
            finder.insert(p);
            std::uint32_t r = unknown;
            if (p == next || p < start + lead_) {
                r = 0;
                const Match m = p > 0 ? finder.find(p) : Match{};
                if (m.position >= 0 && acceptable(m.length, p - m.position))
                    r = std::uint32_t(m.length) << distancebits | std::uint32_t(p - m.position);
            }
            if (p == next) next += r ? std::int64_t(r >> distancebits) : 1;
            out[p - start] = r;
        }
    }

    void stopall() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        changed_.notify_all();
        for (std::thread& t : threads_) t.join();
        threads_.clear();
    }

    const std::uint8_t* data_;
    std::int64_t size_, chunk_, lead_, chunks_, inflight_ = 0;
    std::vector<std::vector<std::uint32_t>> results_;
    std::vector<std::unique_ptr<MatchFinder>> finders_;
    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::int64_t> done_; // the chunk each result slot holds, -1 for none
    std::int64_t claimed_ = 0, consumed_ = 0;
    // The results of the chunk the pass is in, for positions currentstart_ to currentend_.
    const std::uint32_t* current_ = nullptr;
    std::int64_t currentstart_ = 0, currentend_ = 0;
    bool stop_ = false;
    // The pass's own search where no worker result serves it; inorder_ while it has recorded
    // every position up to inordernext_.
    std::unique_ptr<MatchFinder> own_;
    bool inorder_ = false;
    std::int64_t inordernext_ = 0;
};

void printprogress(std::int64_t pos, std::int64_t size, std::size_t out) {
    printmsg("compressing %d/%d (%d%%%%) (OUT %d %d%%%%)%c", int(pos), int(size), int(pos * 100 / size), int(out),
             int(std::int64_t(out) * 100 / pos), 13);
}

// The pass in order over the positions, taking matches from `matches`.
template <class Matches>
void encodepositions(const std::uint8_t* data, std::int64_t size, RefpackWriter& out, std::int64_t& pending,
                     Matches& matches) {
    std::int64_t pos = 1, threshold = -1;
    while (pos < size - 3) {
        if (pos > threshold) {
            printprogress(pos, size, out.size());
            threshold += progressstep;
        }
        const Match m = matches.at(pos);
        if (m.position >= 0 && acceptable(m.length, pos - m.position)) {
            std::size_t left = out.literals(data + pending, std::size_t(pos - pending));
            if (!out.copy(data + pos - left, left, std::size_t(pos - m.position), std::size_t(m.length)))
                fatalerror("compression failed, too long data (shouldn't happen)");
            matches.skip(pos, m.length);
            pos += m.length;
            pending = pos;
        } else {
            ++pos;
        }
    }
}

} // namespace

Buffer refpackencode(const std::uint8_t* data, std::size_t length) {
    return refpackencode(data, length, RefpackThreading{});
}

Buffer refpackencode(const std::uint8_t* data, std::size_t length, const RefpackThreading& threading) {
    checkcompressible(length);
    const std::int64_t size = std::int64_t(length);
    RefpackWriter out(length, length + length / 112 + 16);
    std::int64_t pending = 0;
    const unsigned threads = threading.threads ? threading.threads : std::max(1u, std::thread::hardware_concurrency());
    if (size > 3 && (threads < 2 || length < threading.serialbelow)) {
        SerialMatches matches(data, size);
        encodepositions(data, size, out, pending, matches);
    } else if (size > 3) {
        ThreadedMatches matches(data, size, threading, threads);
        encodepositions(data, size, out, pending, matches);
    }
    std::size_t left = out.literals(data + pending, std::size_t(size - pending));
    out.end(data + size - left, left);
    printmsg("%s%c", std::string(79, ' ').c_str(), 13);
    printmsg("old size %d, new size %d\n", int(size), int(out.size()));
    return out.finish();
}

} // namespace nardex
