#include "frame/background_work.h"

#include <QThread>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <list>
#include <memory>
#include <mutex>

namespace frame {

namespace {

// Stopped work ends within milliseconds; work still running after this is held.
constexpr std::chrono::milliseconds patience{500};

// A Qt thread, so that Qt's own per-thread data (the type database's pattern matcher's among it)
// is set up and given back as Qt expects, which a plain thread's end does not do on Windows.
struct Worker {
    std::unique_ptr<QThread> thread;
    bool done = false;
};

// The running workers. Never destroyed: a worker held past the end of main may still use it.
struct Workers {
    std::mutex mutex;
    std::condition_variable ended;
    std::list<Worker> list;

    // Joins the workers that have ended (a matter of microseconds once done is set).
    void joinEnded() {
        for (auto worker = list.begin(); worker != list.end();) {
            if (worker->done) {
                worker->thread->wait();
                worker = list.erase(worker);
            } else {
                ++worker;
            }
        }
    }
};

Workers& workers() {
    static auto* all = new Workers;
    return *all;
}

} // namespace

void startBackgroundWork(std::function<void()> work) {
    Workers& all = workers();
    const std::lock_guard lock(all.mutex);
    all.joinEnded();
    Worker& worker = all.list.emplace_back();
    try {
        worker.thread.reset(QThread::create([&all, &worker, work = std::move(work)] {
            work();
            const std::lock_guard ending(all.mutex);
            worker.done = true;
            all.ended.notify_all();
        }));
        worker.thread->start();
    } catch (...) {
        all.list.pop_back();
        throw;
    }
}

int settleBackgroundWork(int status) {
    Workers& all = workers();
    std::unique_lock lock(all.mutex);
    const bool settled = all.ended.wait_for(lock, patience, [&all] {
        for (const Worker& worker : all.list) {
            if (!worker.done) {
                return false;
            }
        }
        return true;
    });
    if (!settled) {
        std::fflush(nullptr);
        std::_Exit(status);
    }
    all.joinEnded();
    return status;
}

} // namespace frame
