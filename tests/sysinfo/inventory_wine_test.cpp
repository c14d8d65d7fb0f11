// The Windows inventories against the real WMI service, PDH and processor topology
// (Wine's here). Wine's Win32_Processor, Win32_PhysicalMemory and Win32_DiskDrive lack
// some properties that Windows has; the inventories then report the documented error,
// and the same rules over the real rows with those properties read as NULL show what
// the service delivered.

#include <gtest/gtest.h>

#include <cstdio>

#include "sysinfo/cpu.h"
#include "sysinfo/cpu_windows.h"
#include "sysinfo/memory.h"
#include "sysinfo/storage.h"

namespace kv::sysinfo {
namespace {

// The machine's WMI with the properties an object lacks added as NULL.
WmiSource lenientWmi() {
    return
        [](std::string_view wql, std::string_view ns,
           const std::vector<std::string>& properties) -> Result<std::vector<platform::WmiObject>> {
            Result<std::vector<platform::WmiObject>> rows =
                platform::runWmiQuery(wql, ns, properties);
            if (rows.ok()) {
                for (platform::WmiObject& row : *rows) {
                    for (const std::string& p : properties) {
                        row.try_emplace(p, platform::WmiValue());
                    }
                }
            }
            return rows;
        };
}

bool missingProperty(const Error& e, std::string_view prefix) {
    return e.text().starts_with(std::string(prefix) + "wmi: object has no property");
}

TEST(WindowsInventory, Processor) {
    Result<CPUInfo> cpu = GetCPUInfo();
    if (!cpu.ok()) {
        EXPECT_TRUE(missingProperty(cpu.error(), "WMI Win32_Processor query failed: "))
            << cpu.error().text();
        cpu = cpuInfoFromWmi(lenientWmi(), getProcessorPerformancePercent,
                             getPerformanceEfficiencyCoreCounts);
    }
    ASSERT_TRUE(cpu.ok()) << cpu.error().text();
    EXPECT_FALSE(cpu->Name.empty());
    EXPECT_FALSE(cpu->Manufacturer.empty());
    EXPECT_GE(cpu->NumberOfCores, 1u);
    EXPECT_GE(cpu->NumberOfLogicalProcessors, cpu->NumberOfCores);
    EXPECT_GT(cpu->MaxClockSpeedMHz, 0u);
    EXPECT_GE(cpu->CurrentClockSpeedMHz, 1u);
    double percent = getProcessorPerformancePercent();
    auto [performance, efficiency] = getPerformanceEfficiencyCoreCounts();
    EXPECT_GE(percent, 0.0);
    EXPECT_TRUE((performance == 0 && efficiency == 0) || (performance > 0 && efficiency > 0));
    std::printf(
        "processor: %s, %s, %u cores, %u logical, %u/%u MHz, counter %.1f %%, "
        "P/E %u/%u\n",
        cpu->Name.c_str(), cpu->Manufacturer.c_str(), cpu->NumberOfCores,
        cpu->NumberOfLogicalProcessors, cpu->MaxClockSpeedMHz, cpu->CurrentClockSpeedMHz, percent,
        performance, efficiency);
}

TEST(WindowsInventory, Memory) {
    Result<MemoryInfo> memory = GetMemoryInfo();
    if (!memory.ok()) {
        EXPECT_TRUE(missingProperty(memory.error(), "WMI Win32_PhysicalMemory query failed: "))
            << memory.error().text();
        memory = memoryInfoFromWmi(lenientWmi());
    }
    ASSERT_TRUE(memory.ok()) << memory.error().text();
    ASSERT_FALSE(memory->Modules.empty());
    EXPECT_GT(memory->TotalCapacityBytes, 0u);
    EXPECT_EQ(memory->UsedSlots, static_cast<int>(memory->Modules.size()));
    std::printf("memory: %s in %d modules, %d slots\n",
                FormatBytes(memory->TotalCapacityBytes).c_str(), memory->UsedSlots,
                memory->TotalSlots);
}

TEST(WindowsInventory, Storage) {
    Result<StorageInfo> storage = GetStorageInfo();
    if (!storage.ok()) {
        EXPECT_TRUE(missingProperty(storage.error(), "Win32_DiskDrive: "))
            << storage.error().text();
        storage = storageInfoFromWmi(lenientWmi());
    }
    ASSERT_TRUE(storage.ok()) << storage.error().text();
    ASSERT_FALSE(storage->Disks.empty());
    bool anyVolume = false;
    for (const DiskInfo& d : storage->Disks) {
        EXPECT_GT(d.CapacityBytes, 0u) << d.DiskManagerName;
        EXPECT_EQ(d.DiskManagerName, "Disk " + std::to_string(d.Index));
        std::printf("%s: %s, %s, %s, %s, %zu volumes\n", d.DiskManagerName.c_str(), d.Model.c_str(),
                    FormatBytes(d.CapacityBytes).c_str(), d.InterfaceType.c_str(),
                    d.InterfacePort.c_str(), d.Volumes.size());
        for (const VolumeInfo& v : d.Volumes) {
            anyVolume = true;
            std::printf("  %s %s %s\n", v.DriveLetter.c_str(), v.FileSystem.c_str(),
                        FormatBytes(v.SizeBytes).c_str());
        }
    }
    EXPECT_TRUE(anyVolume);  // C: through the partition links
}

}  // namespace
}  // namespace kv::sysinfo
