#include "fake_inventories.h"

#include <chrono>

namespace kv::services::testing {

InventoryAnswers sampleAnswers() {
    InventoryAnswers a;
    sysinfo::CPUInfo cpu;
    cpu.Name = "12th Gen Intel(R) Core(TM) i5-1245U";
    cpu.Manufacturer = "GenuineIntel";
    cpu.NumberOfCores = 10;
    cpu.NumberOfLogicalProcessors = 12;
    cpu.NumberOfEnabledCores = 10;
    cpu.MaxClockSpeedMHz = 1600;
    cpu.CurrentClockSpeedMHz = 2112;
    cpu.Multithreading = true;
    cpu.VirtualizationEnabled = true;
    cpu.PerformanceCores = 2;
    cpu.EfficiencyCores = 8;
    a.cpu = cpu;

    sysinfo::MemoryInfo mem;
    mem.TotalCapacityBytes = 17179869184;
    mem.TotalSlots = 2;
    mem.UsedSlots = 2;
    for (const char* slot : {"Controller0-ChannelA", "Controller1-ChannelA"}) {
        mem.Modules.push_back({8589934592, "DDR4", 3200, "Micron", "E1D2C3B4", "BANK 0", slot});
    }
    a.memory = mem;

    sysinfo::DiskInfo disk;
    disk.DiskManagerName = "Disk 0";
    disk.Type = "SSD";
    disk.DiskType = "Basic";
    disk.Status = "Online";
    disk.PartitionStyle = "GPT";
    disk.SerialNumber = "0025_38B1_2150_2D41.";
    disk.Manufacturer = "\xE2\x80\x94";
    disk.Model = "SAMSUNG MZVLB512HBJQ-000L7";
    disk.CapacityBytes = 512110190592;
    disk.InterfaceType = "NVMe";
    disk.InterfacePort = "Bus 0, Port 0, Target 0, LUN 0";
    disk.Volumes = {{"C:", "NTFS", 510954692608, "Windows"}, {"D:", "NTFS", 1073741824, ""}};
    disk.Smart = sysinfo::SmartInfo{true, false, "Unknown", "", "Supported"};
    a.storage = sysinfo::StorageInfo{{disk}};

    netdiag::AdapterDetail wired;
    wired.FriendlyName = "Ethernet";
    wired.Description = "Intel(R) Ethernet Connection (16) I219-LM";
    wired.MACAddress = "00-1A-2B-3C-4D-5E";
    wired.Status = "Up";
    wired.InterfaceType = "Ethernet";
    wired.MTU = 1500;
    wired.TransmitSpeedBps = wired.ReceiveSpeedBps = 1000000000;
    wired.DHCPEnabled = true;
    wired.DHCPServer = "10.20.0.1";
    wired.Addresses = {{"10.20.0.57", 24, "255.255.255.0", false, "DHCP"},
                       {"fe80::21a:2bff:fe3c:4d5e", 64, "", true, "Other"}};
    wired.Gateways = {"10.20.0.1"};
    wired.DNSServers = {"10.20.0.10", "10.20.0.11"};
    wired.DNSSuffix = "office.example";
    netdiag::AdapterDetail wireless;
    wireless.FriendlyName = "Wi-Fi";
    wireless.Description = "Intel(R) Wi-Fi 6E AX211 160MHz";
    wireless.MACAddress = "AC-DE-48-00-11-22";
    wireless.Status = "Down";
    wireless.InterfaceType = "WiFi";
    wireless.MTU = 1500;
    a.adapters = std::vector<netdiag::AdapterDetail>{wired, wireless};
    return a;
}

FakeInventories::FakeInventories(InventoryAnswers answers) : answers_(std::move(answers)) {}

void FakeInventories::record(const char* name) {
    std::lock_guard lock(mu_);
    calls_.emplace_back(name);
}

Result<sysinfo::CPUInfo> FakeInventories::cpu() {
    std::unique_lock lock(mu_);
    calls_.emplace_back("cpu");
    ++waiting_;
    changed_.notify_all();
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
    return held_ ? waiting_ : 0;
}

bool FakeInventories::waitUntilWaiting(int n) const {
    std::unique_lock lock(mu_);
    return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return waiting_ >= n; });
}

std::vector<std::string> FakeInventories::calls() const {
    std::lock_guard lock(mu_);
    return calls_;
}

}  // namespace kv::services::testing
