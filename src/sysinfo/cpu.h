#pragma once
// The processor of the machine: name and maker, cores and logical processors, base and
// current clock, multithreading, hardware virtualization, and on hybrid processors the
// split into performance and efficiency cores.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/error.h"
#include "sysinfo/wmi_source.h"

namespace kv::sysinfo {

struct CPUInfo {
    std::string Name;
    std::string Manufacturer;
    std::uint32_t NumberOfCores = 0;
    std::uint32_t NumberOfLogicalProcessors = 0;
    std::uint32_t NumberOfEnabledCores = 0;
    std::uint32_t MaxClockSpeedMHz = 0;  // the base clock
    std::uint32_t CurrentClockSpeedMHz = 0;
    bool Multithreading = false;
    bool VirtualizationEnabled = false;
    std::uint32_t PerformanceCores = 0;  // 0 on a processor that is not hybrid
    std::uint32_t EfficiencyCores = 0;
};

// The processor inventory of this machine. On Windows it blocks for two WMI queries
// and 80 ms of counter sampling; on Linux it reads procfs and sysfs.
Result<CPUInfo> GetCPUInfo();

// ---- Neutral rules, shared by the platforms and tested on each ----

// Physical cores counted per efficiency class (higher class: faster cores).
using CoreClassCounts = std::map<std::uint32_t, std::uint32_t>;

// (performance, efficiency) cores: the highest class against all the others; (0, 0)
// when fewer than two classes were counted.
std::pair<std::uint32_t, std::uint32_t> splitCoreClasses(const CoreClassCounts& counts);

// Walks the processor-core records that GetLogicalProcessorInformationEx returns and
// counts their efficiency classes. The walk stops at a record that is shorter than 9
// bytes or runs past the end of the buffer; what was counted before stays counted.
CoreClassCounts countTopologyCoreClasses(std::span<const std::uint8_t> buffer);

// The current clock: base × percent ÷ 100, truncated, but never below the base; the
// fallback when the percentage or the base is 0.
std::uint32_t currentClockMHz(std::uint32_t fallbackMHz, std::uint32_t maxClockMHz, double percent);

// The Windows inventory over a WMI source, the processor-performance percentage and
// the performance/efficiency core counts.
Result<CPUInfo> cpuInfoFromWmi(
    const WmiSource& wmi, const std::function<double()>& percent,
    const std::function<std::pair<std::uint32_t, std::uint32_t>()>& coreCounts);

// What Linux tells about one logical processor.
struct LinuxLogicalCpu {
    std::uint32_t id = 0;
    bool online = true;
    std::int64_t package = 0;               // physical_package_id
    std::string core;                       // die and core id: threads of one core share it
    std::optional<std::uint32_t> capacity;  // cpu_capacity
    std::optional<std::uint32_t> curKHz;    // cpufreq scaling_cur_freq
    std::optional<std::uint32_t> baseKHz;   // cpufreq base or nominal frequency
};

struct LinuxCpuFacts {
    std::string cpuinfo;  // the text of /proc/cpuinfo
    std::vector<LinuxLogicalCpu> cpus;
    // The logical processors of the kernel's hybrid core types, when it has them
    // (cpu_core: performance, cpu_atom: efficiency).
    std::optional<std::vector<std::uint32_t>> performanceType;
    std::optional<std::vector<std::uint32_t>> efficiencyType;
};

// The Linux inventory from those facts: name and maker from the first processor of
// /proc/cpuinfo, counts and clocks over the first package, virtualization from the
// vmx/svm flags or the hypervisor flag, the core classes over the whole machine.
CPUInfo cpuInfoFromLinuxFacts(const LinuxCpuFacts& facts);

// A kernel CPU list ("0-3,8,10-11"); nothing when malformed or when it names more than
// `limit` processors.
std::optional<std::vector<std::uint32_t>> parseCpuList(std::string_view text,
                                                       std::size_t limit = 65536);

}  // namespace kv::sysinfo
