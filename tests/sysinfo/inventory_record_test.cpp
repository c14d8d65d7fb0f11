// The fields of the inventory log entries, as kelvora-cli prints them too.

#include <gtest/gtest.h>

#include "sysinfo/inventory_record.h"

namespace kv::sysinfo {
namespace {

TEST(InventoryRecord, CpuFieldsAndTheHybridPair) {
    CPUInfo cpu{"Core i5", "GenuineIntel", 10, 12, 10, 1300, 2600, true, true, 0, 0};
    nlohmann::json f = cpuRecordFields(cpu);
    EXPECT_EQ(f, nlohmann::json::parse(R"({"name": "Core i5", "manufacturer": "GenuineIntel",
        "cores": 10, "logical_processors": 12, "enabled_cores": 10, "max_clock_mhz": 1300,
        "current_clock_mhz": 2600, "virtualization": true, "multithreading": true})"));
    for (auto [p, e] : {std::pair{2u, 8u}, std::pair{0u, 4u}, std::pair{3u, 0u}}) {
        cpu.PerformanceCores = p;
        cpu.EfficiencyCores = e;
        f = cpuRecordFields(cpu);
        EXPECT_EQ(f["performance_cores"], p);
        EXPECT_EQ(f["efficiency_cores"], e);
    }
}

TEST(InventoryRecord, MemoryAndStorageFields) {
    MemoryInfo memory;
    memory.TotalCapacityBytes = 17179869184;
    memory.TotalSlots = 4;
    memory.UsedSlots = 2;
    memory.FreeSlots = 2;
    memory.Modules = {{8589934592, "DDR4", 3200, "Samsung", "S1", "BANK 0", "DIMM A"},
                      {8589934592, "Unknown", 0, "", "", "", "DIMM B"}};
    EXPECT_EQ(memoryRecordFields(memory), nlohmann::json::parse(R"({"total_bytes": 17179869184,
        "total": "16 GB", "total_slots": 4, "used_slots": 2, "free_slots": 2, "module_count": 2,
        "modules": [{"capacity_bytes": 8589934592, "capacity": "8 GB", "type": "DDR4",
                     "speed_mhz": 3200, "device_locator": "DIMM A"},
                    {"capacity_bytes": 8589934592, "capacity": "8 GB", "type": "Unknown",
                     "speed_mhz": 0, "device_locator": "DIMM B"}]})"));

    // Only the total known: the reason goes with it.
    const MemoryInfo total = memoryInfoWithoutModules(2147483648, "SMBIOS table read failed: x");
    EXPECT_EQ(memoryRecordFields(total), nlohmann::json::parse(R"({"total_bytes": 2147483648,
        "total": "2 GB", "total_slots": 0, "used_slots": 0, "free_slots": 0, "module_count": 0,
        "modules": [], "modules_unavailable": "SMBIOS table read failed: x"})"));

    StorageInfo storage;
    DiskInfo disk;
    disk.Index = 1;
    disk.DiskManagerName = "Disk 1";
    disk.Type = "SSD";
    disk.DiskType = "Basic";
    disk.Status = "Online";
    disk.PartitionStyle = "GPT";
    disk.SerialNumber = "S2";
    disk.Manufacturer = "\xE2\x80\x94";
    disk.Model = "Samsung 980";
    disk.CapacityBytes = 512110190592;
    disk.InterfaceType = "NVMe";
    disk.InterfacePort = "Bus 0, Port 1, Target 0, LUN 0";
    disk.Volumes = {{"C:", "NTFS", 511000000000, "System"}};
    disk.Smart = SmartInfo{};
    storage.Disks = {disk};
    EXPECT_EQ(storageRecordFields(storage), nlohmann::json::parse(R"({"disk_count": 1,
        "disks": [{"index": 1, "disk_manager": "Disk 1", "disk_type": "Basic",
                   "status": "Online", "partition_style": "GPT", "type": "SSD", "serial": "S2",
                   "manufacturer": "\u2014", "model": "Samsung 980", "capacity": "476.9 GB",
                   "interface": "NVMe", "port": "Bus 0, Port 1, Target 0, LUN 0",
                   "volumes": [{"letter": "C:", "filesystem": "NTFS", "size": "475.9 GB"}]}]})"));
    EXPECT_EQ(storageRecordFields(StorageInfo{}), nlohmann::json::parse(R"({"disk_count": 0,
        "disks": []})"));

    Result<MemoryInfo> failed = Error("WMI Win32_PhysicalMemory query failed: access denied");
    EXPECT_EQ(recordFields(failed, memoryRecordFields),
              nlohmann::json::parse(
                  R"({"error": "WMI Win32_PhysicalMemory query failed: access denied"})"));
}

}  // namespace
}  // namespace kv::sysinfo
