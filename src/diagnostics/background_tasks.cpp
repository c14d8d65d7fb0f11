/*
 * Runs tasks on detached threads, with a limit per kind in each BackgroundTasks object and one
 * running count for the whole process. A call to start takes a slot, raises the process count and
 * launches the thread, which gives both back after the task returns. Waiting uses the process
 * count, so it covers the tasks of every BackgroundTasks object.
 */
#include "diagnostics/background_tasks.h"

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace kv::diagnostics {

namespace {

// The process-wide count. Never destroyed, so that a task finishing while the process
// ends still finds it.
struct ProcessCount {
    std::mutex mu;
    std::condition_variable idle;
    int running = 0;
};

ProcessCount& processCount() {
    static auto* count = new ProcessCount;
    return *count;
}

void taskStarted() {
    std::lock_guard lock(processCount().mu);
    ++processCount().running;
}

void taskFinished() {
    ProcessCount& count = processCount();
    std::lock_guard lock(count.mu);
    // Waiters are woken only on the step to zero, the one change that can satisfy them.
    if (--count.running == 0) {
        count.idle.notify_all();
    }
}

}  // namespace

// Shared between the object and its threads: a detached thread may outlive the BackgroundTasks
// that started it and still needs the mutex and counts.
struct BackgroundTasks::State {
    explicit State(int max) : maxPerKind(max) {}
    const int maxPerKind;
    mutable std::mutex mu;
    std::array<int, kTaskKinds> running{};
};

BackgroundTasks::BackgroundTasks(int maxPerKind) : state_(std::make_shared<State>(maxPerKind)) {}

bool BackgroundTasks::start(TaskKind kind, std::function<void()> task) {
    const auto slot = static_cast<std::size_t>(kind);
    {
        std::lock_guard lock(state_->mu);
        // The test and the increment share one lock, so two callers cannot both take the last
        // slot.
        if (state_->running[slot] >= state_->maxPerKind) {
            return false;
        }
        ++state_->running[slot];
    }
    // Counted before the thread exists, so a wait begun right after start returns cannot miss the
    // task.
    taskStarted();
    auto finish = [](const std::shared_ptr<State>& state, std::size_t slot) {
        {
            std::lock_guard lock(state->mu);
            --state->running[slot];
        }
        taskFinished();
    };
    try {
        // An exception that escapes the task ends the process, as on any std::thread.
        std::thread([state = state_, slot, task = std::move(task), finish]() mutable {
            task();
            task = nullptr;  // what the task holds goes before the count says it is done
            finish(state, slot);
        }).detach();
    } catch (const std::system_error&) {
        // No thread was launched, so both counts are given back here.
        finish(state_, slot);
        return false;
    }
    return true;
}

int BackgroundTasks::running(TaskKind kind) const {
    std::lock_guard lock(state_->mu);
    return state_->running[static_cast<std::size_t>(kind)];
}

int runningBackgroundTasks() {
    std::lock_guard lock(processCount().mu);
    return processCount().running;
}

bool waitForBackgroundTasks(std::chrono::milliseconds timeout) {
    ProcessCount& count = processCount();
    std::unique_lock lock(count.mu);
    // Returns true at once when nothing runs, and false if tasks remain at the timeout. The mutex
    // is released while waiting, so taskFinished can get in.
    return count.idle.wait_for(lock, timeout, [&] { return count.running == 0; });
}

}  // namespace kv::diagnostics
