// The processor inventory on Windows: WMI, the performance counter and the processor
// topology.

#include "sysinfo/cpu_windows.h"
#include "sysinfo/cpu.h"

namespace kv::sysinfo {

Result<CPUInfo> GetCPUInfo() {
    return cpuInfoFromWmi(systemWmi(), getProcessorPerformancePercent,
                          getPerformanceEfficiencyCoreCounts);
}

}  // namespace kv::sysinfo
