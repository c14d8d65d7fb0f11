// See inventory_load.h.

#include "hwconfig/inventory_load.h"

#include "netdiag/adapter_record.h"
#include "sysinfo/inventory_record.h"

namespace kv::hwconfig {

// Logging starts only after all four calls have returned, so a slow inventory delays every entry.
// The calls run on the caller's thread.
LoadResult loadInventories(kv::services::Inventories& inventories, logging::Logger& logger) {
    // Braced initialisation runs the calls in the order written.
    LoadResult r{inventories.cpu(), inventories.memory(), inventories.storage(),
                 inventories.adapters()};
    // recordFields receives the whole result, failed or not, together with the function that
    // writes a successful one. That is why no entry here needs a check of its own.
    logger.Info("cpu_info",
                logging::fieldsFromJson(sysinfo::recordFields(r.cpu, sysinfo::cpuRecordFields)));
    logger.Info("memory_info", logging::fieldsFromJson(
                                   sysinfo::recordFields(r.memory, sysinfo::memoryRecordFields)));
    logger.Info("hwconfig_adapters", logging::fieldsFromJson(sysinfo::recordFields(
                                         r.adapters, netdiag::adapterRecordFields)));
    logger.Info("storage_info", logging::fieldsFromJson(sysinfo::recordFields(
                                    r.storage, sysinfo::storageRecordFields)));
    return r;
}

}  // namespace kv::hwconfig
