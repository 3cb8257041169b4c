// The real refpack encoder: one pass in order over the positions takes the match at each
// position it lands on, literals elsewhere. The candidate links of every position are built
// first, by segments on all threads; the matches then depend only on the data, so worker
// threads search ahead chunk by chunk along the path the pass would take from each chunk's
// start, and the pass searches for itself wherever it lands off that path.
#include "codecs/compression.h"

#include "codecs/encodethreads.h"
#include "codecs/refpack_chains.h"
#include "codecs/refpack_commands.h"
#include "codecs/refpack_format.h"
#include "host/host.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace nardex {

namespace {

using Match = RefpackChains::Match;

constexpr std::int64_t progressstep = 10000;

// True when the copy form holds the match (the writer takes every length up to its longest).
template <class Form>
bool fits(std::int64_t length, std::int64_t distance) {
    return length >= std::int64_t(Form::mincount) && distance <= std::int64_t(Form::maxdistance);
}

bool acceptable(std::int64_t length, std::int64_t distance) {
    return fits<refpack::shortcopy>(length, distance) || fits<refpack::mediumcopy>(length, distance) ||
           fits<refpack::longcopy>(length, distance);
}

// Searches at positions that only move forward, along the longer chains while they pay. They
// cost the adding of every position (a window of them after a jump), and save the candidates
// the longer chains pass over: every 64th search counts those, walked the plain way (and while
// the chains are on, along them too). Each span of added positions decides the next; a try that
// did not pay waits longer before the next. A search that may take chains only while `spares`
// (if given) has some left takes one for good. `mode` 0 never takes them, 1 always does.
class ForwardSearch {
public:
    ForwardSearch(const RefpackChains& chains, int mode, std::atomic<int>* spares)
        : chains_(chains), spares_(spares), mode_(mode) {
        if (mode_ == 1) {
            on_ = true;
            longer_.emplace(chains_);
        }
    }

    Match at(std::int64_t pos) {
        cost_ += std::min(pos - last_, RefpackChains::window);
        last_ = pos;
        if (cost_ >= span && mode_ < 0) endspan();
        const bool sample = (++searches_ & 63) == 0;
        if (!on_) {
            if (!sample || mode_ == 0) return chains_.find(pos);
            std::int64_t passable = 0;
            const Match m = chains_.findpassable(pos, passable);
            measured_ += 64 * passable;
            return m;
        }
        longer_->advance(pos);
        std::int64_t steps = 0;
        const Match m = chains_.find(pos, *longer_, steps);
        if (sample) {
            std::int64_t plain = 0;
            chains_.find(pos, plain);
            measured_ += 64 * (plain - steps);
        }
        return m;
    }

private:
    static constexpr std::int64_t span = 1 << 16;

    void endspan() {
        // Adding a position costs about two candidate steps.
        const bool pays = measured_ > 2 * cost_;
        if (on_ && !pays) {
            on_ = false;
            wait_ = std::min(2 * wait_ + 1, 64);
            waited_ = 0;
        } else if (!on_ && pays && ++waited_ > wait_) {
            if (!longer_ && spares_ && spares_->fetch_sub(1) <= 0) {
                spares_->fetch_add(1);
                wait_ = 64;
                waited_ = 0;
            } else {
                on_ = true;
                if (!longer_) longer_.emplace(chains_);
            }
        }
        if (on_ && pays) wait_ = 0;
        cost_ = 0;
        measured_ = 0;
    }

    const RefpackChains& chains_;
    std::atomic<int>* const spares_;
    const int mode_;
    std::optional<RefpackLongChains> longer_;
    bool on_ = false;
    int wait_ = 0, waited_ = 0;
    std::int64_t last_ = 0, cost_ = 0, measured_ = 0, searches_ = 0;
};

// One thread: the links built, then searched as the pass goes.
class SerialMatches {
public:
    SerialMatches(const std::uint8_t* data, std::int64_t size, const RefpackThreading& how)
        : chains_(data, size, 1, how.hashbits), search_(chains_, how.longer, nullptr) {
        chains_.build(0); // one segment: nothing to join
        chains_.dropbuildtables();
    }
    Match at(std::int64_t pos) { return search_.at(pos); }

private:
    RefpackChains chains_;
    ForwardSearch search_;
};

// Work of one phase, in numbered parts that any thread may take; every thread that runs takes
// its share, and none goes on to the next phase before every part is done. Threads that start
// late find the parts taken and only wait.
class Phase {
public:
    explicit Phase(int parts) : parts_(parts) {}
    template <class Part>
    void share(Part part) {
        for (int k; (k = next_++) < parts_;) {
            part(k);
            if (++done_ == parts_) done_.notify_all();
        }
        for (int d; (d = done_.load()) < parts_;) done_.wait(d);
    }

private:
    const int parts_;
    std::atomic<int> next_{0}, done_{0};
};

// Worker threads build the links with the pass's thread, then search chunks of positions
// ahead of the pass: each follows the path the pass takes when it enters the chunk at its
// start, and searches every position of the chunk's lead. The pass never waits for a worker:
// it takes the results a worker has made so far and searches for itself where there are none
// (off the worker's path, or in a chunk no worker has taken); once it catches up with a
// chunk's worker it keeps the rest of that chunk for itself. A worker gives up a chunk the
// pass has caught up with or left behind. A bounded ring of chunk results keeps the memory
// small: workers wait while the pass has not reached the oldest. The workers run on threads kept
// for the process, so the pass's thread begins building at once, and the encoder waits at its
// end for the workers to leave, which they do at their next look at the stop.
class ThreadedSearch {
public:
    ThreadedSearch(const std::uint8_t* data, std::int64_t size, const RefpackThreading& how, unsigned threads)
        : size_(size), chunk_(chunksize(size, how, threads)), lead_(std::int64_t(how.lead)),
          chunks_((size - 3 + chunk_ - 1) / chunk_),
          chains_(data, size, segmentcount(size, how, threads), how.hashbits), build_(chains_.segments()),
          merge_(mergeslices), resolve_(chains_.segments()), inflight_(std::min<std::int64_t>(chunks_, threads + 2)),
          // A worker for each segment, at most one a thread: a small input is not worth the
          // cost of starting every thread.
          workers_(unsigned(std::clamp<std::int64_t>(chains_.segments(), 1, threads - 1))),
          // Longer chains for as many workers as half the input's size holds.
          spares_(int(std::min<std::int64_t>(workers_, size / 2 / RefpackLongChains::footprint(size)))),
          longer_(how.longer) {
        owner_ = std::make_unique<std::atomic<std::int64_t>[]>(std::size_t(inflight_));
        busy_ = std::make_unique<std::atomic<bool>[]>(std::size_t(inflight_));
        for (std::int64_t i = 0; i < inflight_; ++i) owner_[std::size_t(i)] = -1;
        progress_ = std::make_unique<std::atomic<std::int64_t>[]>(std::size_t(inflight_));
        results_.reserve(std::size_t(inflight_));
        for (std::int64_t i = 0; i < inflight_; ++i) results_.emplace_back(std::size_t(chunk_));
    }

    unsigned workers() const { return workers_; }

    // The pass's thread: its share of the building, then the links finished alone.
    void build() {
        buildshare();
        if (unsettled_) chains_.settle();
        chains_.dropbuildtables();
        settled_ = true;
        settled_.notify_all();
    }

    // A worker: its share of the building, then chunks ahead of the pass until it is done.
    void work() {
        buildshare();
        settled_.wait(false);
        // Counted before stop_ is read: stop() either sees this worker or this worker sees it stop.
        ++active_;
        ForwardSearch forward(chains_, longer_, &spares_);
        while (!stop_) {
            const std::uint32_t seen = events_.load();
            std::int64_t c = claimed_.load();
            if (c >= chunks_) break;
            const std::size_t slot = std::size_t(c % inflight_);
            if (c >= consumed_.load() + inflight_) {
                events_.wait(seen);
                continue;
            }
            // The slot first, then the chunk: a worker that took a chunk and was held back before
            // it took the slot could otherwise share the slot with the chunk a ring later. A slot
            // is taken again only once the worker that had it has left it, since one that gives
            // up a chunk may still be writing its last results.
            bool taken = false;
            if (!busy_[slot].compare_exchange_strong(taken, true)) {
                events_.wait(seen);
                continue;
            }
            if (!claimed_.compare_exchange_strong(c, c + 1)) {
                busy_[slot] = false;
                signal();
                continue;
            }
            progress_[slot].store(0);
            owner_[slot] = c; // last: the pass reads the chunk's progress once it sees the owner
            search(c, results_[slot].data(), progress_[slot], forward);
            busy_[slot] = false;
            signal();
        }
        if (active_.fetch_sub(1) == 1) active_.notify_all();
    }

    // The pass is done: no chunk is taken any more, and no worker is inside one at return.
    // The links and results are let go here, not by the last worker to leave, so that the next
    // encode does not find them still taken.
    void stop() {
        stop_ = true;
        signal();
        for (int a; (a = active_.load()) > 0;) active_.wait(a);
        chains_.release();
        results_ = {};
    }

    Match at(std::int64_t pos) {
        if (pos >= currentend_) {
            const std::int64_t c = pos / chunk_;
            const std::size_t slot = std::size_t(c % inflight_);
            consumed_ = c; // chunks before this one are never read again
            // Untaken chunks up to here are the pass's. A worker that has taken this one but
            // not yet said so is let go: the pass keeps the chunk.
            std::int64_t claimed = claimed_.load();
            while (claimed <= c && !claimed_.compare_exchange_weak(claimed, c + 1)) {}
            current_ = claimed > c && owner_[slot].load() == c ? results_[slot].data() : nullptr;
            if (!current_) takenover_ = c;
            signal();
            currentchunk_ = c;
            currentstart_ = c * chunk_;
            currentend_ = currentstart_ + chunk_;
            currentprogress_ = &progress_[slot];
        }
        const std::int64_t i = pos - currentstart_;
        if (!current_) return chains_.find(pos);
        if (i >= currentprogress_->load(std::memory_order_acquire)) {
            // The pass has caught up with the chunk's worker: it keeps the rest of the chunk for
            // itself and lets the worker go, rather than both searching the same positions.
            takenover_.store(currentchunk_, std::memory_order_relaxed);
            current_ = nullptr;
            return chains_.find(pos);
        }
        const std::uint32_t r = current_[i];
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

    // Two segments a thread, so that a thread the system holds back delays the others little.
    static int segmentcount(std::int64_t size, const RefpackThreading& how, unsigned threads) {
        const std::int64_t bysize = size / std::max<std::int64_t>(4, std::int64_t(how.segment));
        return int(std::clamp<std::int64_t>(bysize, 1, 2 * std::int64_t(threads)));
    }

    // Chunks sized to the input so that every thread has several, within a few MiB of results.
    static std::int64_t chunksize(std::int64_t size, const RefpackThreading& how, unsigned threads) {
        if (how.chunk) return std::max<std::int64_t>(16, std::int64_t(how.chunk));
        return std::clamp<std::int64_t>(size / (std::int64_t(threads) * 8), 4096, 65536);
    }

    void buildshare() {
        build_.share([this](int k) { chains_.build(k); });
        merge_.share([this](int k) { chains_.merge(k, mergeslices); });
        resolve_.share([this](int k) {
            if (!chains_.resolve(k)) unsettled_ = true;
        });
    }

    // Whatever may let a waiting worker go on has happened.
    void signal() {
        ++events_;
        events_.notify_all();
    }

    // Results for the positions before `progress` are final; it moves every 64 positions.
    void search(std::int64_t c, std::uint32_t* out, std::atomic<std::int64_t>& progress, ForwardSearch& forward) {
        const std::int64_t start = c * chunk_, end = std::min(start + chunk_, size_ - 3);
        std::int64_t next = std::max<std::int64_t>(1, start); // where the pass entering at the chunk's start lands next
        for (std::int64_t p = start; p < end; ++p) {
            std::uint32_t r = unknown;
            if (p == next || (p > 0 && p < start + lead_)) {
                r = 0;
                const Match m = forward.at(p);
                if (m.position >= 0 && acceptable(m.length, p - m.position))
                    r = std::uint32_t(m.length) << distancebits | std::uint32_t(p - m.position);
            }
            if (p == next) next += r ? std::int64_t(r >> distancebits) : 1;
            out[p - start] = r;
            if ((p & 63) == 63) {
                progress.store(p + 1 - start, std::memory_order_release);
                if (stop_.load(std::memory_order_relaxed) || consumed_.load(std::memory_order_relaxed) > c ||
                    takenover_.load(std::memory_order_relaxed) == c)
                    return;
            }
        }
        progress.store(chunk_, std::memory_order_release);
    }

    const std::int64_t size_, chunk_, lead_, chunks_;
    RefpackChains chains_;
    // Phases: build, merge and resolve on every thread; the search once the links are whole.
    Phase build_, merge_, resolve_;
    std::atomic<bool> unsettled_{false}, settled_{false};
    const std::int64_t inflight_;
    const unsigned workers_;
    std::atomic<int> spares_;
    const int longer_;
    std::vector<std::vector<std::uint32_t>> results_;
    std::unique_ptr<std::atomic<std::int64_t>[]> owner_;    // the chunk each result slot holds, -1 for none
    std::unique_ptr<std::atomic<bool>[]> busy_;             // a worker is inside the slot's chunk
    std::unique_ptr<std::atomic<std::int64_t>[]> progress_; // how far each slot's results are final
    // Without a lock, so that the pass never waits for a worker: chunks are taken by raising
    // claimed_, and events_ wakes the workers that wait for a slot.
    std::atomic<std::int64_t> claimed_{0}, consumed_{0};
    std::atomic<int> active_{0}; // workers that may still touch the links or results
    std::atomic<std::uint32_t> events_{0};
    std::atomic<std::int64_t> takenover_{-1}; // the chunk the pass finishes for itself
    std::atomic<bool> stop_{false};
    // The pass's own: the results of the chunk it is in, for positions currentstart_ to
    // currentend_, none when it keeps the chunk for itself.
    const std::uint32_t* current_ = nullptr;
    const std::atomic<std::int64_t>* currentprogress_ = nullptr;
    std::int64_t currentchunk_ = -1, currentstart_ = 0, currentend_ = 0;
};

// The threaded search for one encode; its workers may outlive it by a moment, holding the
// shared state, but never touch the input after it.
class ThreadedMatches {
public:
    ThreadedMatches(const std::uint8_t* data, std::int64_t size, const RefpackThreading& how, unsigned threads)
        : search_(std::make_shared<ThreadedSearch>(data, size, how, threads)) {
        runonthreads(search_->workers(), [s = search_] { s->work(); });
        search_->build();
    }
    ~ThreadedMatches() { search_->stop(); }
    ThreadedMatches(const ThreadedMatches&) = delete;
    ThreadedMatches& operator=(const ThreadedMatches&) = delete;

    Match at(std::int64_t pos) { return search_->at(pos); }

private:
    std::shared_ptr<ThreadedSearch> search_;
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
        SerialMatches matches(data, size, threading);
        out.emplace(length, length + length / refpack::maxliteralrun + 16);
        encodepositions(data, size, *out, pending, matches);
    } else if (size > 4) {
        ThreadedMatches matches(data, size, threading, threads);
        out.emplace(length, length + length / refpack::maxliteralrun + 16);
        encodepositions(data, size, *out, pending, matches);
    } else {
        out.emplace(length, length + length / refpack::maxliteralrun + 16);
    }
    std::size_t left = out->literals(data + pending, std::size_t(size - pending));
    out->end(data + size - left, left);
    printmsg("%s%c", std::string(79, ' ').c_str(), 13);
    printmsg("old size %d, new size %d\n", int(size), int(out->size()));
    return out->finish();
}

} // namespace nardex
