#include "codecs/encodethreads.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

namespace nardex {

namespace {

// Kept until the process ends (never destroyed, so no thread outlives its state at exit). Every
// free thread takes a waiting job, so new threads are started only for the jobs that outnumber
// the free ones.
class Threads {
public:
    void run(unsigned count, const std::function<void()>& job) {
        std::size_t start = 0;
        {
            std::lock_guard lock(mutex_);
            jobs_.insert(jobs_.end(), count, job);
            const std::size_t free = threads_ - busy_;
            start = jobs_.size() > free ? jobs_.size() - free : 0;
            threads_ += start;
        }
        changed_.notify_all();
        if (start) startthreads(start);
    }

private:
    // The first new thread starts the others, so the caller goes on at once.
    void startthreads(std::size_t count) {
        try {
            std::thread([this, count] {
                std::size_t started = 1;
                try {
                    for (; started < count; ++started) std::thread([this] { serve(); }).detach();
                } catch (const std::system_error&) {
                    lost(count - started); // the jobs left wait for a thread that comes free
                }
                serve();
            }).detach();
        } catch (const std::system_error&) {
            lost(count);
        }
    }

    void lost(std::size_t count) {
        std::lock_guard lock(mutex_);
        threads_ -= count;
    }

    void serve() {
        std::unique_lock lock(mutex_);
        for (;;) {
            changed_.wait(lock, [&] { return !jobs_.empty(); });
            const std::function<void()> job = std::move(jobs_.front());
            jobs_.pop_front();
            ++busy_;
            lock.unlock();
            job();
            lock.lock();
            --busy_;
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::function<void()>> jobs_;
    std::size_t threads_ = 0, busy_ = 0;
};

} // namespace

void runonthreads(unsigned count, const std::function<void()>& job) {
    static Threads* const threads = new Threads;
    threads->run(count, job);
}

} // namespace nardex
