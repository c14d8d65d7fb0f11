// The fields of the inventory log entries, as kelvora-cli prints them too.

#include <gtest/gtest.h>

#include "support/sample_inventory.h"
#include "sysinfo/inventory_record.h"

namespace kv::sysinfo {
namespace {

// Pins down the JSON built from the inventories by changing sample data and comparing whole
// objects, so a missing, extra or renamed key fails the test. Key order plays no part in that
// comparison. The two core counts travel as a pair: both 0 leaves both keys out, while one above 0
// writes both, so 0 and 4 still give a performance_cores of 0. A failed inventory goes through
// recordFields, which puts an error text in place of the fields.
TEST(InventoryRecord, CpuFieldsAndTheHybridPair) {
    CPUInfo cpu = testsupport::sampleProcessor();
    cpu.PerformanceCores = 0;
    cpu.EfficiencyCores = 0;
    nlohmann::json f = cpuRecordFields(cpu);
    EXPECT_EQ(f, nlohmann::json::parse(R"({"name": "12th Gen Intel(R) Core(TM) i5-1245U",
        "manufacturer": "GenuineIntel", "cores": 10, "logical_processors": 12,
        "enabled_cores": 10, "max_clock_mhz": 1600, "current_clock_mhz": 2112,
        "virtualization": true, "multithreading": true})"));
    for (auto [p, e] : {std::pair{2u, 8u}, std::pair{0u, 4u}, std::pair{3u, 0u}}) {
        cpu.PerformanceCores = p;
        cpu.EfficiencyCores = e;
        f = cpuRecordFields(cpu);
        EXPECT_EQ(f["performance_cores"], p);
        EXPECT_EQ(f["efficiency_cores"], e);
    }
}

TEST(InventoryRecord, MemoryAndStorageFields) {
    MemoryInfo memory = testsupport::sampleMemory();
    memory.TotalSlots = 4;
    memory.FreeSlots = 2;
    // An unknown type and a speed of 0 must appear in the record as they are, not be dropped.
    memory.Modules[1].MemoryType = "Unknown";
    memory.Modules[1].SpeedMHz = 0;
    // The total is written as a number and as text: 17179869184 is 16 times 1024 cubed, hence "16
    // GB". With modules known there is no modules_unavailable key.
    EXPECT_EQ(memoryRecordFields(memory), nlohmann::json::parse(R"({"total_bytes": 17179869184,
        "total": "16 GB", "total_slots": 4, "used_slots": 2, "free_slots": 2, "module_count": 2,
        "modules": [{"capacity_bytes": 8589934592, "capacity": "8 GB", "type": "DDR4",
                     "speed_mhz": 3200, "device_locator": "Controller0-ChannelA"},
                    {"capacity_bytes": 8589934592, "capacity": "8 GB", "type": "Unknown",
                     "speed_mhz": 0, "device_locator": "Controller1-ChannelA"}]})"));

    // Only the total known: the reason goes with it.
    const MemoryInfo total = memoryInfoWithoutModules(2147483648, "SMBIOS table read failed: x");
    // The module list stays present as an empty array.
    EXPECT_EQ(memoryRecordFields(total), nlohmann::json::parse(R"({"total_bytes": 2147483648,
        "total": "2 GB", "total_slots": 0, "used_slots": 0, "free_slots": 0, "module_count": 0,
        "modules": [], "modules_unavailable": "SMBIOS table read failed: x"})"));

    // A second disk, so that its number is not the default 0; the volume names and the
    // SMART data stay out of the record.
    DiskInfo disk = testsupport::sampleDisk();
    disk.Index = 1;
    disk.DiskManagerName = "Disk 1";
    const StorageInfo storage{{disk}};
    // disk_count is the length of the list, not derived from the index: one disk with index 1
    // gives 1. Sizes of disks and volumes are written only as text, unlike the memory record,
    // which also has bytes.
    EXPECT_EQ(storageRecordFields(storage), nlohmann::json::parse(R"({"disk_count": 1,
        "disks": [{"index": 1, "disk_manager": "Disk 1", "disk_type": "Basic",
                   "status": "Online", "partition_style": "GPT", "type": "SSD",
                   "serial": "0025_38B1_2150_2D41.", "manufacturer": "\u2014",
                   "model": "SAMSUNG MZVLB512HBJQ-000L7", "capacity": "476.9 GB",
                   "interface": "NVMe", "port": "Bus 0, Port 1, Target 0, LUN 0",
                   "volumes": [{"letter": "C:", "filesystem": "NTFS", "size": "475.9 GB"},
                               {"letter": "D:", "filesystem": "NTFS", "size": "1 GB"}]}]})"));
    // With no disks, both keys are still written.
    EXPECT_EQ(storageRecordFields(StorageInfo{}), nlohmann::json::parse(R"({"disk_count": 0,
        "disks": []})"));

    // The success formatter is passed in, but for an error the record holds the single key "error"
    // with the text unchanged.
    Result<MemoryInfo> failed = Error("WMI Win32_PhysicalMemory query failed: access denied");
    EXPECT_EQ(recordFields(failed, memoryRecordFields),
              nlohmann::json::parse(
                  R"({"error": "WMI Win32_PhysicalMemory query failed: access denied"})"));
}

}  // namespace
}  // namespace kv::sysinfo
