// See load_tasks.h.

#include "hwconfig/load_tasks.h"

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace kv::hwconfig {

namespace {

// `mu` guards `running`, and `done` is signalled after each decrease so that waiters look at the
// count again.
struct Counter {
    std::mutex mu;
    std::condition_variable done;
    int running = 0;
};

// Never destroyed: a load may still finish while the process ends.
Counter& counter() {
    static Counter* c = new Counter;
    return *c;
}

}  // namespace

bool startLoadTask(std::function<void()> load) {
    Counter& c = counter();
    {
        // Counted before the thread exists, so a wait begun right after this call cannot miss the
        // load.
        std::lock_guard lock(c.mu);
        ++c.running;
    }
    try {
        std::thread([load = std::move(load), &c] {
            // Runs without the lock, so loads can overlap. It must not throw: an exception leaving
            // a thread's function ends the process.
            load();
            std::lock_guard lock(c.mu);
            --c.running;
            c.done.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        // No thread will lower the count, so it is taken back here.
        std::lock_guard lock(c.mu);
        --c.running;
        c.done.notify_all();
        return false;
    }
    return true;
}

int runningLoadTasks() {
    Counter& c = counter();
    std::lock_guard lock(c.mu);
    return c.running;
}

bool waitForLoadTasks(std::chrono::milliseconds timeout) {
    Counter& c = counter();
    std::unique_lock lock(c.mu);
    // The predicate is also checked before waiting and at the timeout.
    return c.done.wait_for(lock, timeout, [&c] { return c.running == 0; });
}

}  // namespace kv::hwconfig
