#include "common/detached_tasks.h"

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace kv {

namespace {

struct ProcessCount {
    std::mutex mu;
    std::condition_variable idle;
    int running = 0;
};

// Never destroyed, so that a task finishing while the process ends still finds it.
ProcessCount& processCount() {
    static auto* count = new ProcessCount;
    return *count;
}

void taskFinished() {
    ProcessCount& count = processCount();
    std::lock_guard lock(count.mu);
    if (--count.running == 0) {
        count.idle.notify_all();
    }
}

}  // namespace

bool startDetachedTask(std::function<void()> task) {
    {
        std::lock_guard lock(processCount().mu);
        ++processCount().running;
    }
    try {
        std::thread([task = std::move(task)]() mutable {
            task();
            task = nullptr;
            taskFinished();
        }).detach();
    } catch (const std::system_error&) {
        taskFinished();
        return false;
    }
    return true;
}

int runningDetachedTasks() {
    std::lock_guard lock(processCount().mu);
    return processCount().running;
}

bool waitForDetachedTasks(std::chrono::milliseconds timeout) {
    ProcessCount& count = processCount();
    std::unique_lock lock(count.mu);
    return count.idle.wait_for(lock, timeout, [&] { return count.running == 0; });
}

}  // namespace kv
