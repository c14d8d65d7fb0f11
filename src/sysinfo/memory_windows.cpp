// The memory inventory on Windows: two WMI classes.

#include "sysinfo/memory.h"

namespace kv::sysinfo {

Result<MemoryInfo> GetMemoryInfo() {
    return memoryInfoFromWmi(systemWmi());
}

}  // namespace kv::sysinfo
