#pragma once
// Stand-in inventories for the configuration window's tests: answers chosen by the
// test, the order of the calls, and an optional hold that keeps loads waiting in their
// first call until the test releases them.

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "services/inventories.h"

namespace kv::services::testing {

struct InventoryAnswers {
    Result<sysinfo::CPUInfo> cpu = sysinfo::CPUInfo{};
    Result<sysinfo::MemoryInfo> memory = sysinfo::MemoryInfo{};
    Result<sysinfo::StorageInfo> storage = sysinfo::StorageInfo{};
    Result<std::vector<netdiag::AdapterDetail>> adapters = std::vector<netdiag::AdapterDetail>{};
};

// The office computer of support/sample_inventory.h: a hybrid processor, two modules, one
// disk with SMART data and two volumes, a wired and a disconnected wireless adapter.
InventoryAnswers sampleAnswers();

class FakeInventories final : public Inventories {
  public:
    explicit FakeInventories(InventoryAnswers answers = sampleAnswers());

    Result<sysinfo::CPUInfo> cpu() override;
    Result<sysinfo::MemoryInfo> memory() override;
    Result<sysinfo::StorageInfo> storage() override;
    Result<std::vector<netdiag::AdapterDetail>> adapters() override;

    void setAnswers(InventoryAnswers answers);
    // From now on every load waits in its processor call until release().
    void hold();
    // Lets waiting and later loads run.
    void release();
    // Loads waiting in the hold now.
    int waiting() const;
    // Waits until `n` loads wait in the hold; false after ten seconds.
    bool waitUntilWaiting(int n) const;
    // The inventories asked so far ("cpu", "memory", "storage", "adapters"), in order.
    std::vector<std::string> calls() const;

  private:
    void record(const char* name);

    mutable std::mutex mu_;
    mutable std::condition_variable changed_;
    InventoryAnswers answers_;
    bool held_ = false;
    int waiting_ = 0;
    std::vector<std::string> calls_;
};

}  // namespace kv::services::testing
