#pragma once
// The installed memory modules and slots, and FormatBytes, the short text of a byte
// count used for every capacity and size of the configuration window.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/error.h"
#include "platform/wmi_rows.h"
#include "sysinfo/wmi_source.h"

namespace kv::sysinfo {

struct MemoryModuleInfo {
    std::uint64_t CapacityBytes = 0;
    std::string MemoryType;  // smbiosMemoryTypeToString of the SMBIOS type code
    std::uint32_t SpeedMHz = 0;
    std::string Manufacturer;
    std::string SerialNumber;
    std::string BankLabel;
    std::string DeviceLocator;
};

struct MemoryInfo {
    std::uint64_t TotalCapacityBytes = 0;
    int TotalSlots = 0;
    int UsedSlots = 0;
    int FreeSlots = 0;
    std::vector<MemoryModuleInfo> Modules;
    // Why the modules and slots are not known (Linux without readable SMBIOS tables:
    // a virtual machine without them, or not root); empty when they are. The total is
    // then what the kernel reports as usable memory.
    std::string ModulesUnavailable;
};

// The memory inventory of this machine: WMI on Windows, the SMBIOS tables on Linux. On
// Linux without readable tables (not root, or a machine without them) the total comes
// from /proc/meminfo, with ModulesUnavailable saying why there are no modules; an error
// only when neither can be read.
Result<MemoryInfo> GetMemoryInfo();

// "DDR", "DDR2", "DDR2 FB-DIMM", "DDR3", "DDR4", "DDR5" for their SMBIOS memory type
// codes; "Unknown" for every other code.
std::string smbiosMemoryTypeToString(std::uint32_t code);

// 1024-based units: "1023 B", "2 KB", "512 MB", "8 GB" or "476.9 GB", "1.8 TB".
std::string FormatBytes(std::uint64_t bytes);

// ---- Neutral parts, shared by the platforms and tested on each ----

// One installed module as Win32_PhysicalMemory describes it; the SMBIOS reader fills
// the same record from a memory device structure.
struct win32PhysicalMemory {
    std::uint64_t Capacity = 0;
    std::uint32_t SMBIOSMemoryType = 0;
    std::uint32_t Speed = 0;
    std::string Manufacturer;
    std::string SerialNumber;
    std::string BankLabel;
    std::string DeviceLocator;
    static std::vector<platform::WmiField<win32PhysicalMemory>> wmiFields();
};

// The inventory from module rows and the slot count of the first memory array (nothing
// when that source failed or had no row).
MemoryInfo memoryInfoFromRows(const std::vector<win32PhysicalMemory>& modules,
                              std::optional<std::uint16_t> slots);

// The "MemTotal:" line of /proc/meminfo in bytes; nothing when it is missing, not a
// number of kB, or does not fit.
std::optional<std::uint64_t> memTotalBytes(std::string_view meminfo);

// The inventory when only the total is known: no modules, no slots, and the reason.
MemoryInfo memoryInfoWithoutModules(std::uint64_t totalBytes, std::string reason);

// The Windows inventory over a WMI source.
Result<MemoryInfo> memoryInfoFromWmi(const WmiSource& wmi);

}  // namespace kv::sysinfo
