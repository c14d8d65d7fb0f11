#pragma once
// The four inventories the configuration window shows, behind one interface, so that
// the window can be given this machine's or stand-ins. Every operation may be called
// from any thread, by several loads at once.

#include <memory>
#include <vector>

#include "common/error.h"
#include "netdiag/adapter_detail.h"
#include "sysinfo/cpu.h"
#include "sysinfo/memory.h"
#include "sysinfo/storage.h"

namespace kv::services {

class Inventories {
  public:
    virtual ~Inventories() = default;
    virtual Result<sysinfo::CPUInfo> cpu() = 0;
    virtual Result<sysinfo::MemoryInfo> memory() = 0;
    virtual Result<sysinfo::StorageInfo> storage() = 0;
    virtual Result<std::vector<netdiag::AdapterDetail>> adapters() = 0;
};

// This machine's inventories.
std::shared_ptr<Inventories> systemInventories();

}  // namespace kv::services
