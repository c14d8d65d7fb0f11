/*
 * Holds the process-wide interrupt flag and a timed wait that watches both this flag and the
 * steady clock.
 */
#include "jackprobe/interrupt.h"

#include <algorithm>
#include <chrono>

#include "jackprobe/interrupt_state.h"

namespace jackprobe {

namespace {

std::atomic<bool> interruptFlag{false};

}  // namespace

std::atomic<bool>& interruptState() {
    return interruptFlag;
}

bool interrupted() {
    return interruptFlag.load();
}

bool waitForInterrupt(Duration duration) {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    // Comparing with the room left on the clock avoids an overflow in start + duration; a huge
    // duration is cut to the clock's maximum.
    const auto deadline = duration >= Clock::time_point::max() - start
                              ? Clock::time_point::max()
                              : start + std::chrono::ceil<Clock::duration>(duration);
    for (auto now = start; !interrupted() && now < deadline; now = Clock::now()) {
        // Pieces of at most a minute keep the milliseconds within the platform's types.
        const auto piece = std::min<Clock::duration>(deadline - now, std::chrono::minutes(1));
        // Rounding up makes a rest of 0.3 ms wait 1 ms; rounding down would give 0 and spin until
        // the deadline.
        waitForWake(std::chrono::ceil<std::chrono::milliseconds>(piece));
    }
    // Read once more, so that an interrupt during the last piece still counts.
    return interrupted();
}

kv::Error interruptedError(std::string text) {
    return kv::Error(std::move(text), std::string(kInterruptedCode));
}

}  // namespace jackprobe
