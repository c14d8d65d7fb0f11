#include "common/detached_tasks.h"

#include <condition_variable>
#include <exception>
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

std::mutex failureMutex;
std::function<void(std::string_view)>& failureHandler() {
    static auto* handler = new std::function<void(std::string_view)>;
    return *handler;
}

void reportFailure(std::string_view what) {
    std::function<void(std::string_view)> handler;
    {
        std::lock_guard lock(failureMutex);
        handler = failureHandler();
    }
    if (handler) {
        try {
            handler(what);
        } catch (...) {
            // A handler that fails has nobody left to tell.
        }
    }
}

// Runs the task inside the barrier: nothing it throws leaves the thread.
void runGuarded(std::function<void()>& task) {
    try {
        task();
    } catch (const std::exception& e) {
        reportFailure(e.what());
    } catch (...) {
        reportFailure("unknown exception");
    }
    task = nullptr;  // destructors do not throw: what the task held goes here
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
            runGuarded(task);
            taskFinished();
        }).detach();
    } catch (const std::system_error&) {
        taskFinished();
        return false;
    }
    return true;
}

void setDetachedTaskFailureHandler(std::function<void(std::string_view what)> handler) {
    std::lock_guard lock(failureMutex);
    failureHandler() = std::move(handler);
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
