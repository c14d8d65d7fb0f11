#pragma once
// The two Windows sources of the processor inventory besides WMI.

#include <cstdint>
#include <utility>

namespace kv::sysinfo {

// (performance, efficiency) physical cores from GetLogicalProcessorInformationEx;
// (0, 0) on every failure and on processors that are not hybrid.
std::pair<std::uint32_t, std::uint32_t> getPerformanceEfficiencyCoreCounts();

// "% Processor Performance" of all processors through pdh.dll; 0 on every failure.
double getProcessorPerformancePercent();

}  // namespace kv::sysinfo
