#pragma once
// One load of the configuration window: the four inventories one after another, and
// their four log entries.

#include <vector>

#include "common/error.h"
#include "logging/logger.h"
#include "services/inventories.h"

namespace kv::hwconfig {

struct LoadResult {
    Result<sysinfo::CPUInfo> cpu;
    Result<sysinfo::MemoryInfo> memory;
    Result<sysinfo::StorageInfo> storage;
    Result<std::vector<netdiag::AdapterDetail>> adapters;
};

// Asks the processor, memory, storage and adapter inventories in this order; a failure
// stays with its own section and does not stop the others. Then writes "cpu_info",
// "memory_info", "hwconfig_adapters" and "storage_info" at info level (the adapters'
// record before the storage one, although storage is asked first), each with the
// inventory's fields or with "error" when it failed. Runs on a background thread.
LoadResult loadInventories(kv::services::Inventories& inventories, logging::Logger& logger);

}  // namespace kv::hwconfig
