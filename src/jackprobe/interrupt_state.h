#pragma once
// The interrupt flag shared by the neutral part and the platform's handlers. A lock-free
// atomic, so that a signal handler may set it.

#include <atomic>
#include <chrono>

namespace jackprobe {

std::atomic<bool>& interruptState();

// Waits until an interrupt comes or `piece` (at most a minute) has passed (platform).
void waitForWake(std::chrono::milliseconds piece);

static_assert(std::atomic<bool>::is_always_lock_free);

}  // namespace jackprobe
