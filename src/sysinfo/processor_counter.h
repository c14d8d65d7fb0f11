#pragma once
// The processor-performance counter read the way the Windows inventory reads it: the
// language-neutral counter path first, then the localized calls (Czech name, then the
// English one), two collections 80 ms apart and one formatted value. The counter
// library's calls are passed in, so the order of the steps is the same code on every
// platform.

#include <cstdint>
#include <functional>
#include <string_view>

namespace kv::sysinfo {

inline constexpr std::string_view kProcessorPerformancePath =
    "\\Processor Information(_Total)\\% Processor Performance";
// The counter's localized name on Czech Windows (UTF-8 here; the call gets UTF-16).
inline constexpr std::string_view kProcessorPerformancePathCzech =
    "\\Informace o procesoru(_Total)\\% v\xC3\xBDkon procesoru";

struct CounterCalls {
    std::function<bool()> open;                          // PdhOpenQueryW
    std::function<bool(std::string_view)> addEnglish;    // PdhAddEnglishCounterA
    std::function<bool(std::string_view)> addLocalized;  // PdhAddCounterW
    std::function<bool()> collect;                       // PdhCollectQueryData
    std::function<void()> wait;                          // the 80 ms between samples
    // PdhGetFormattedCounterValue as a double: false when the call fails; `status` is
    // the value's CStatus.
    std::function<bool(std::uint32_t& status, double& value)> formatted;
    std::function<void()> close;  // PdhCloseQuery
};

// The percentage of the nominal frequency the processor runs at; 0 on every failure.
// `close` runs on every way out once `open` succeeded.
double processorPerformancePercent(const CounterCalls& calls);

}  // namespace kv::sysinfo
