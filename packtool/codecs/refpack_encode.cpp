// The real refpack encoder: one pass in order over the positions takes the match at each
// position it lands on, literals elsewhere. The candidate links of every position are built
// first, by segments on all threads; the matches then depend only on the data, so worker
// threads search ahead chunk by chunk along the path the pass would take from each chunk's
// start, and the pass searches for itself wherever it lands off that path.
#include "codecs/compression.h"

#include "codecs/refpack_chains.h"
#include "codecs/refpack_format.h"
#include "host/host.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <latch>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace nardex {

namespace {

using Match = RefpackChains::Match;

constexpr std::int64_t progressstep = 10000;

bool acceptable(std::int64_t length, std::int64_t distance) {
    return (length >= 3 && distance <= 1024) || (length >= 4 && distance <= 16384) ||
           (length >= 5 && distance <= RefpackChains::window);
}

// One thread: the links built, then searched as the pass goes.
class SerialMatches {
public:
    SerialMatches(const std::uint8_t* data, std::int64_t size, int hashbits) : chains_(data, size, 1, hashbits) {
        chains_.build(0); // one segment: nothing to join
        chains_.dropbuildtables();
    }
    Match at(std::int64_t pos) { return chains_.find(pos); }

private:
    RefpackChains chains_;
};

// Worker threads build the links with the pass's thread, then search chunks of positions
// ahead of the pass: each follows the path the pass takes when it enters the chunk at its
// start, and searches every position of the chunk's lead. Where the pass enters elsewhere it
// searches for itself until it lands on a searched position. A bounded ring of chunk results
// keeps the memory small: workers wait while the pass has not used the oldest.
class ThreadedMatches {
public:
    ThreadedMatches(const std::uint8_t* data, std::int64_t size, const RefpackThreading& how, unsigned threads)
        : size_(size), chunk_(chunksize(size, how, threads)), lead_(std::int64_t(how.lead)),
          chunks_((size - 3 + chunk_ - 1) / chunk_),
          chains_(data, size, int(std::min<std::int64_t>(threads, std::max<std::int64_t>(1, size / std::max<std::int64_t>(4, std::int64_t(how.segment))))),
                  how.hashbits) {
        inflight_ = std::min<std::int64_t>(chunks_, threads + 2);
        done_.assign(std::size_t(inflight_), -1);
        results_.reserve(std::size_t(inflight_));
        for (std::int64_t i = 0; i < inflight_; ++i) results_.emplace_back(std::size_t(chunk_));
        const unsigned workers = unsigned(std::min<std::int64_t>(threads - 1, std::max(chunks_, std::int64_t(chains_.segments()))));
        try {
            for (unsigned i = 0; i < workers; ++i) threads_.emplace_back([this] { work(); });
        } catch (...) {
            started_.count_down(); // without phase counts the threads that did start end at once
            stopall();
            throw;
        }
        begin();
        joinbuild();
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
        if (r == unknown) return chains_.find(pos);
        if (!r) return {};
        return {pos - std::int64_t(r & distancemask), std::int64_t(r >> distancebits)};
    }

private:
    // A result is length << distancebits | distance, 0 when nothing is accepted.
    static constexpr int distancebits = 18;
    static constexpr std::uint32_t distancemask = (1u << distancebits) - 1;
    static constexpr std::uint32_t unknown = ~0u; // not searched
    static constexpr int mergeslices = 64;

    // Chunks sized to the input so that every thread has several, within a few MiB of results.
    static std::int64_t chunksize(std::int64_t size, const RefpackThreading& how, unsigned threads) {
        if (how.chunk) return std::max<std::int64_t>(16, std::int64_t(how.chunk));
        return std::clamp<std::int64_t>(size / (std::int64_t(threads) * 8), 4096, 65536);
    }

    // Sizes the phase counts to the threads that run and lets them go.
    void begin() {
        const std::ptrdiff_t n = std::ptrdiff_t(threads_.size()) + 1;
        built_.emplace(n);
        merged_.emplace(n);
        resolved_.emplace(n);
        started_.count_down();
    }

    void buildshare() {
        for (int k; (k = nextbuild_++) < chains_.segments();) chains_.build(k);
        built_->arrive_and_wait();
        for (int k; (k = nextmerge_++) < mergeslices;) chains_.merge(k, mergeslices);
        merged_->arrive_and_wait();
        for (int k; (k = nextresolve_++) < chains_.segments();)
            if (!chains_.resolve(k)) unsettled_ = true;
        resolved_->arrive_and_wait();
    }

    // The pass's thread takes its share of the building, then finishes the links alone.
    void joinbuild() {
        buildshare();
        if (unsettled_) chains_.settle();
        chains_.dropbuildtables();
        settled_.count_down();
    }

    void work() {
        started_.wait();
        if (!built_) return;
        buildshare();
        settled_.wait();
        for (;;) {
            std::int64_t c;
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [&] { return stop_ || claimed_ >= chunks_ || claimed_ < consumed_ + inflight_; });
                if (stop_ || claimed_ >= chunks_) return;
                c = claimed_++;
            }
            search(c, results_[std::size_t(c % inflight_)].data());
            {
                std::lock_guard lock(mutex_);
                done_[std::size_t(c % inflight_)] = c;
            }
            changed_.notify_all();
        }
    }

    void search(std::int64_t c, std::uint32_t* out) const {
        const std::int64_t start = c * chunk_, end = std::min(start + chunk_, size_ - 3);
        std::int64_t next = std::max<std::int64_t>(1, start); // where the pass entering at the chunk's start lands next
        for (std::int64_t p = start; p < end; ++p) {
            std::uint32_t r = unknown;
            if (p == next || (p > 0 && p < start + lead_)) {
                r = 0;
                const Match m = chains_.find(p);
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

    std::int64_t size_, chunk_, lead_, chunks_, inflight_ = 0;
    RefpackChains chains_;
    std::vector<std::vector<std::uint32_t>> results_;
    std::vector<std::thread> threads_;
    // Phases: the threads start together, build, resolve, and search once the links are whole.
    std::latch started_{1}, settled_{1};
    std::optional<std::latch> built_, merged_, resolved_;
    std::atomic<int> nextbuild_{0}, nextmerge_{0}, nextresolve_{0};
    std::atomic<bool> unsettled_{false};
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::int64_t> done_; // the chunk each result slot holds, -1 for none
    std::int64_t claimed_ = 0, consumed_ = 0;
    // The results of the chunk the pass is in, for positions currentstart_ to currentend_.
    const std::uint32_t* current_ = nullptr;
    std::int64_t currentstart_ = 0, currentend_ = 0;
    bool stop_ = false;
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
    std::int64_t pending = 0;
    const unsigned threads = threading.threads ? threading.threads : std::max(1u, std::thread::hardware_concurrency());
    std::optional<RefpackWriter> out;
    // The links are built before the output block is taken, so the two never peak together.
    if (size > 4 && (threads < 2 || length < threading.serialbelow)) {
        SerialMatches matches(data, size, threading.hashbits);
        out.emplace(length, length + length / 112 + 16);
        encodepositions(data, size, *out, pending, matches);
    } else if (size > 4) {
        ThreadedMatches matches(data, size, threading, threads);
        out.emplace(length, length + length / 112 + 16);
        encodepositions(data, size, *out, pending, matches);
    } else {
        out.emplace(length, length + length / 112 + 16);
    }
    std::size_t left = out->literals(data + pending, std::size_t(size - pending));
    out->end(data + size - left, left);
    printmsg("%s%c", std::string(79, ' ').c_str(), 13);
    printmsg("old size %d, new size %d\n", int(size), int(out->size()));
    return out->finish();
}

} // namespace nardex
