/*
 * Drives an enumeration step by step, recomputing the remaining time before each wait so that all
 * steps share one deadline.
 */
#include "platform/wmi_limits.h"

#include "platform/tool.h"

namespace kv::platform {

Status enumerateUntil(std::chrono::steady_clock::time_point deadline,
                      std::chrono::milliseconds limit,
                      const std::function<Result<WmiNext>(std::chrono::milliseconds wait)>& next) {
    for (;;) {
        // Rounded up, so 0.4 ms left still gives a 1 ms wait and not zero.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return Error("wmi: time limit of " + limitText(limit) + " passed",
                         std::string(kWmiTimeLimitPassed));
        }
        Result<WmiNext> got = next(left);
        if (!got) {
            return got.error();
        }
        // Object and TimedOut both loop; the deadline check above decides whether to go on.
        if (*got == WmiNext::End) {
            return {};
        }
    }
}

}  // namespace kv::platform
