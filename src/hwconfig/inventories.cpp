// See inventories.h.

#include "hwconfig/inventories.h"

namespace kv::hwconfig {

namespace {

class SystemInventories final : public Inventories {
  public:
    Result<sysinfo::CPUInfo> cpu() override { return sysinfo::GetCPUInfo(); }
    Result<sysinfo::MemoryInfo> memory() override { return sysinfo::GetMemoryInfo(); }
    Result<sysinfo::StorageInfo> storage() override { return sysinfo::GetStorageInfo(); }
    // The adapter inventory is not part of this version yet; the section says so.
    Result<std::vector<netdiag::AdapterDetail>> adapters() override {
        return Error("the adapter inventory is not available in this version");
    }
};

}  // namespace

std::shared_ptr<Inventories> systemInventories() {
    return std::make_shared<SystemInventories>();
}

}  // namespace kv::hwconfig
