// The Windows inventories against the real WMI service, PDH and processor topology
// (Wine's here), end to end: Wine's Win32_Processor, Win32_PhysicalMemory and
// Win32_DiskDrive lack some properties that Windows has (NumberOfEnabledCore,
// SMBIOSMemoryType, SCSIBus); those read as absent and the inventories succeed. What they
// report is held against the machine under Wine: the processor's cores and threads
// against the Linux host's /proc/cpuinfo, the disk count against the fixed drives Wine
// gives this process.

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>

#include "common/text.h"
#include "sysinfo/cpu.h"
#include "sysinfo/cpu_windows.h"
#include "sysinfo/memory.h"
#include "sysinfo/storage.h"

namespace kv::sysinfo {
namespace {

// Cores and threads per processor package, as the host's /proc/cpuinfo counts them
// (through Wine's drive Z:, the host's root).
struct HostCpu {
    unsigned cores = 0;
    unsigned threads = 0;
};

HostCpu hostCpu() {
    std::ifstream in("Z:\\proc\\cpuinfo");
    std::string line;
    std::set<std::string> packages;
    std::set<std::pair<std::string, std::string>> cores;
    unsigned threads = 0;
    std::string package = "0";
    auto value = [](const std::string& l) {
        const std::size_t colon = l.find(':');
        return colon == std::string::npos ? std::string()
                                          : std::string(trimSpace(l.substr(colon + 1)));
    };
    std::map<std::string, std::string> fields;
    auto finish = [&] {
        if (fields.count("processor") == 0) {
            return;
        }
        const std::string pkg = fields.count("physical id") ? fields["physical id"] : "0";
        const std::string core = fields.count("core id") ? fields["core id"] : fields["processor"];
        packages.insert(pkg);
        cores.emplace(pkg, core);
        ++threads;
        fields.clear();
    };
    while (std::getline(in, line)) {
        if (trimSpace(line).empty()) {
            finish();
            continue;
        }
        const std::size_t colon = line.find(':');
        if (colon != std::string::npos) {
            fields[std::string(trimSpace(line.substr(0, colon)))] = value(line);
        }
    }
    finish();
    HostCpu host;
    if (!packages.empty()) {
        host.cores = static_cast<unsigned>(cores.size() / packages.size());
        host.threads = static_cast<unsigned>(threads / packages.size());
    }
    return host;
}

// The fixed drives of this process (Wine: C: and the host's root on Z:, each a disk).
unsigned fixedDrives() {
    unsigned count = 0;
    const DWORD mask = ::GetLogicalDrives();
    for (int i = 0; i < 26; ++i) {
        if ((mask & (1u << i)) == 0) {
            continue;
        }
        const wchar_t root[] = {static_cast<wchar_t>(L'A' + i), L':', L'\\', L'\0'};
        if (::GetDriveTypeW(root) == DRIVE_FIXED) {
            ++count;
        }
    }
    return count;
}

TEST(WindowsInventory, Processor) {
    Result<CPUInfo> cpu = GetCPUInfo();
    ASSERT_TRUE(cpu.ok()) << cpu.error().text();
    const HostCpu host = hostCpu();
    ASSERT_GT(host.threads, 0u) << "the host's /proc/cpuinfo lists no processor";
    EXPECT_EQ(cpu->NumberOfCores, host.cores);
    EXPECT_EQ(cpu->NumberOfLogicalProcessors, host.threads);
    EXPECT_EQ(cpu->Multithreading, host.cores < host.threads);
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
    ASSERT_TRUE(storage.ok()) << storage.error().text();
    ASSERT_FALSE(storage->Disks.empty());
    EXPECT_EQ(storage->Disks.size(), fixedDrives());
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
