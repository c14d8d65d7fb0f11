// The order of the counter steps; see processor_counter.h.

#include "sysinfo/processor_counter.h"

namespace kv::sysinfo {

double processorPerformancePercent(const CounterCalls& calls) {
    if (!calls.open()) {
        return 0;
    }
    struct CloseOnExit {
        const CounterCalls& calls;
        ~CloseOnExit() { calls.close(); }
    } closeOnExit{calls};

    // Evaluation stops at the first path that is accepted, so the later names are tried only after
    // a failure.
    if (!calls.addEnglish(kProcessorPerformancePath) &&
        !calls.addLocalized(kProcessorPerformancePathCzech) &&
        !calls.addLocalized(kProcessorPerformancePath)) {
        return 0;
    }
    (void)calls.collect();
    // The percentage is computed from two samples, so the pause must stay between the collections;
    // only the second one's result decides.
    calls.wait();
    if (!calls.collect()) {
        return 0;
    }
    std::uint32_t status = 0;
    double value = 0;
    if (!calls.formatted(status, value) || status != 0) {
        return 0;
    }
    return value;
}

}  // namespace kv::sysinfo
