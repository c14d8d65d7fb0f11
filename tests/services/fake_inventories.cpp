/*
 * Serves prepared inventory answers and logs the name of each call, with a way to stop cpu()
 * halfway. A test calls hold(), starts its work, waits in waitUntilWaiting() for the calls to
 * arrive and lets them go with release(). One mutex guards all the state, and one condition
 * variable carries the news both ways.
 */
#include "fake_inventories.h"

#include <chrono>

#include "support/sample_inventory.h"

namespace kv::services::testing {

InventoryAnswers sampleAnswers() {
    InventoryAnswers a;
    a.cpu = testsupport::sampleProcessor();
    a.memory = testsupport::sampleMemory();
    a.storage = sysinfo::StorageInfo{{testsupport::sampleDisk()}};
    a.adapters = std::vector<netdiag::AdapterDetail>{testsupport::sampleWiredAdapter(),
                                                     testsupport::sampleWirelessAdapter()};
    return a;
}

FakeInventories::FakeInventories(InventoryAnswers answers) : answers_(std::move(answers)) {}

void FakeInventories::record(const char* name) {
    std::lock_guard lock(mu_);
    calls_.emplace_back(name);
}

Result<sysinfo::CPUInfo> FakeInventories::cpu() {
    std::unique_lock lock(mu_);
    // Written directly because record() would lock mu_ a second time.
    calls_.emplace_back("cpu");
    ++waiting_;
    changed_.notify_all();
    // The wait gives up the mutex, so other calls go on meanwhile. The answer is read afterwards:
    // one set during the hold is the one returned.
    changed_.wait(lock, [this] { return !held_; });
    --waiting_;
    changed_.notify_all();
    return answers_.cpu;
}

Result<sysinfo::MemoryInfo> FakeInventories::memory() {
    record("memory");
    std::lock_guard lock(mu_);
    return answers_.memory;
}

Result<sysinfo::StorageInfo> FakeInventories::storage() {
    record("storage");
    std::lock_guard lock(mu_);
    return answers_.storage;
}

Result<std::vector<netdiag::AdapterDetail>> FakeInventories::adapters() {
    record("adapters");
    std::lock_guard lock(mu_);
    return answers_.adapters;
}

void FakeInventories::setAnswers(InventoryAnswers answers) {
    std::lock_guard lock(mu_);
    answers_ = std::move(answers);
}

void FakeInventories::hold() {
    std::lock_guard lock(mu_);
    held_ = true;
}

void FakeInventories::release() {
    std::lock_guard lock(mu_);
    held_ = false;
    changed_.notify_all();
}

int FakeInventories::waiting() const {
    std::lock_guard lock(mu_);
    // After release() the counter drops only as the threads wake, so it is not reported any more.
    return held_ ? waiting_ : 0;
}

bool FakeInventories::waitUntilWaiting(int n) const {
    std::unique_lock lock(mu_);
    // Gives up after 10 seconds and returns false, so a call that never comes cannot hang the
    // test.
    return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return waiting_ >= n; });
}

std::vector<std::string> FakeInventories::calls() const {
    std::lock_guard lock(mu_);
    return calls_;
}

}  // namespace kv::services::testing
