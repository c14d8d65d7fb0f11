// See inventories.h.

#include "services/inventories.h"

#include "netdiag/adapters.h"

namespace kv::services {

namespace {

// Forwards each call straight to the system query and has no fields, so nothing is cached here:
// two loads of the same inventory ask twice, and concurrent calls share no state in this object.
class SystemInventories final : public Inventories {
  public:
    Result<sysinfo::CPUInfo> cpu() override { return sysinfo::GetCPUInfo(); }
    Result<sysinfo::MemoryInfo> memory() override { return sysinfo::GetMemoryInfo(); }
    Result<sysinfo::StorageInfo> storage() override { return sysinfo::GetStorageInfo(); }
    Result<std::vector<netdiag::AdapterDetail>> adapters() override {
        return netdiag::GetAllAdaptersDetail();
    }
};

}  // namespace

std::shared_ptr<Inventories> systemInventories() {
    return std::make_shared<SystemInventories>();
}

}  // namespace kv::services
