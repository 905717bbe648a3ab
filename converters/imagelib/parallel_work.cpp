/*
 * Spreads numbered items over worker threads while the calling thread finishes them in order. In
 * run_batch the workers draw item numbers from a shared Queue and flag them as done; the caller
 * waits for each item in turn, finishes it and so moves the window that lets the workers go on.
 * run_parts sits on top and wraps both callbacks, keeping exceptions per part until the threads
 * have been joined.
 */
#include "imagelib/parallel_work.h"

#include "oslib/processor_cores.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace imagelib {

namespace {

// How many items may be worked on or waiting to be finished, per worker. Each waiting item holds
// a complete temporary file, no picture.
constexpr std::size_t items_ahead_per_worker = 4;

class Queue {
public:
    Queue(std::size_t count, std::size_t window) : done_(count, false), window_(window) {}

    // The next item to work on, once it is within the window; `count` when none is left.
    std::size_t take() {
        std::unique_lock lock(mutex_);
        // With 4 workers the window is 16: items 0 to 15 can be taken at once, and item 16 waits
        // until item 0 is finished. The first test lets workers leave when no item remains.
        changed_.wait(lock, [&] { return next_ >= done_.size() || next_ < finished_ + window_; });
        return next_ < done_.size() ? next_++ : done_.size();
    }
    void mark_done(std::size_t item) {
        {
            const std::lock_guard lock(mutex_);
            done_[item] = true;
        }
        // Workers and the finishing thread wait on the same variable for different conditions, so
        // waking just one could wake the wrong one.
        changed_.notify_all();
    }
    void wait_until_done(std::size_t item) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return static_cast<bool>(done_[item]); });
    }
    void mark_finished(std::size_t item) {
        {
            const std::lock_guard lock(mutex_);
            // A plain assignment is enough because items are finished in ascending order.
            finished_ = item + 1;
        }
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<bool> done_;
    std::size_t window_;
    std::size_t next_ = 0;
    std::size_t finished_ = 0;
};

} // namespace

void run_batch(std::size_t count, const std::function<void(std::size_t)>& work,
               const std::function<void(std::size_t)>& finish) {
    const std::size_t workers = std::min<std::size_t>(oslib::usable_cores(), count);
    if (workers <= 1) {
        for (std::size_t item = 0; item < count; ++item) {
            work(item);
            finish(item);
        }
        return;
    }
    Queue queue(count, workers * items_ahead_per_worker);
    // Declared after the queue, so the threads are joined before the queue they use is destroyed.
    std::vector<std::jthread> threads;
    for (std::size_t worker = 0; worker < workers; ++worker) {
        threads.emplace_back([&] {
            for (std::size_t item = queue.take(); item < count; item = queue.take()) {
                work(item);
                queue.mark_done(item);
            }
        });
    }
    for (std::size_t item = 0; item < count; ++item) {
        queue.wait_until_done(item);
        finish(item);
        queue.mark_finished(item);
    }
}

void run_parts(std::size_t count, const std::function<void(std::size_t)>& work,
               const std::function<void(std::size_t)>& finish) {
    std::vector<std::exception_ptr> failures(count);
    // Whether each part's work was done: a part taken after a failure is left undone.
    std::vector<char> worked(count, 0);
    std::atomic<bool> failed{false};
    bool finishing = true;
    run_batch(
        count,
        [&](std::size_t part) {
            if (failed.load(std::memory_order_relaxed)) {
                return;
            }
            try {
                work(part);
                // Each part has a byte of its own; the packed bits of a vector<bool> would be
                // shared between threads.
                worked[part] = 1;
            } catch (...) {
                // An exception leaving a thread's function would end the process, so it is kept
                // for the caller.
                failures[part] = std::current_exception();
                failed.store(true, std::memory_order_relaxed);
            }
        },
        [&](std::size_t part) {
            // Once false this stays false, so later parts are not finished even if their work
            // succeeded.
            finishing = finishing && worked[part] != 0;
            if (!finishing) {
                return;
            }
            try {
                finish(part);
            } catch (...) {
                failures[part] = std::current_exception();
                finishing = false;
                failed.store(true, std::memory_order_relaxed);
            }
        });
    for (const std::exception_ptr& failure : failures) {
        if (failure) {
            std::rethrow_exception(failure);
        }
    }
}

} // namespace imagelib
