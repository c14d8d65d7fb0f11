/*
 * Limits how many tasks of each kind run at once by counting places. A start takes a place and
 * hands the task to a detached thread; the place comes back when the task ends or its thread
 * cannot be made. The counts live in a State that each task shares, so a task may outlast the
 * BackgroundTasks object.
 */
#include "services/background_tasks.h"

#include <mutex>

#include "common/detached_tasks.h"

namespace kv::services {

struct BackgroundTasks::State {
    explicit State(int max) : maxPerKind(max) {}
    const int maxPerKind;
    mutable std::mutex mu;
    std::array<int, kTaskKinds> running{};
};

BackgroundTasks::BackgroundTasks(int maxPerKind) : state_(std::make_shared<State>(maxPerKind)) {}

bool BackgroundTasks::start(TaskKind kind, std::function<void()> task) {
    const auto slot = static_cast<std::size_t>(kind);
    if (slot >= kTaskKinds) {
        return false;
    }
    {
        std::lock_guard lock(state_->mu);
        // Checked and counted under one lock, before the thread exists, so two callers cannot both
        // take the last place.
        if (state_->running[slot] >= state_->maxPerKind) {
            return false;
        }
        ++state_->running[slot];
    }
    const bool started =
        kv::startDetachedTask([state = state_, slot, task = std::move(task)]() mutable {
            // The place is freed however the task ends (an exception goes on to the
            // detached tasks' barrier), after what the task holds is released.
            struct FreePlace {
                State& state;
                std::size_t slot;
                std::function<void()>& task;
                ~FreePlace() {
                    // Done before locking: a destructor run by this may call back into the same
                    // BackgroundTasks, which would deadlock on a held mutex.
                    task = nullptr;
                    std::lock_guard lock(state.mu);
                    --state.running[slot];
                }
            } freePlace{*state, slot, task};
            task();
        });
    if (!started) {
        // The task did not run, so no FreePlace gives its place back.
        std::lock_guard lock(state_->mu);
        --state_->running[slot];
    }
    return started;
}

int BackgroundTasks::running(TaskKind kind) const {
    const auto slot = static_cast<std::size_t>(kind);
    if (slot >= kTaskKinds) {
        return 0;
    }
    std::lock_guard lock(state_->mu);
    return state_->running[slot];
}

}  // namespace kv::services
