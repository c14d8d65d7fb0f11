// Memory rules shared by the platforms: the module records, the slot arithmetic, the
// memory type names, FormatBytes and the WMI inventory.

#include "sysinfo/memory.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "common/text.h"

namespace kv::sysinfo {

namespace {

using platform::WmiField;

struct win32PhysicalMemoryArray {
    std::uint16_t MemoryDevices = 0;
    static std::vector<WmiField<win32PhysicalMemoryArray>> wmiFields() {
        return {{"MemoryDevices", &win32PhysicalMemoryArray::MemoryDevices}};
    }
};

// The format must take exactly one double. The buffer is ample for FormatBytes, whose longest
// terabyte text is "16777216.0 TB"; longer text would be cut, not overrun.
std::string printed(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

}  // namespace

std::vector<WmiField<win32PhysicalMemory>> win32PhysicalMemory::wmiFields() {
    return {{"Capacity", &win32PhysicalMemory::Capacity},
            {"SMBIOSMemoryType", &win32PhysicalMemory::SMBIOSMemoryType},
            {"Speed", &win32PhysicalMemory::Speed},
            {"Manufacturer", &win32PhysicalMemory::Manufacturer},
            {"SerialNumber", &win32PhysicalMemory::SerialNumber},
            {"BankLabel", &win32PhysicalMemory::BankLabel},
            {"DeviceLocator", &win32PhysicalMemory::DeviceLocator}};
}

// The codes are those of the SMBIOS memory device type. One that is not listed, 0 included,
// becomes "Unknown", so the module still appears in the inventory.
std::string smbiosMemoryTypeToString(std::uint32_t code) {
    switch (code) {
        case 20:
            return "DDR";
        case 21:
            return "DDR2";
        case 22:
            return "DDR2 FB-DIMM";
        case 24:
            return "DDR3";
        case 26:
            return "DDR4";
        case 34:
            return "DDR5";
        default:
            return "Unknown";
    }
}

// Picks the largest unit the count reaches, in steps of 1024 despite the KB, MB, GB and TB labels.
// The limits are compared as integers, so rounding in the double cannot move a value across one.
std::string FormatBytes(std::uint64_t bytes) {
    constexpr double kKiB = 1024.0;
    constexpr double kMiB = kKiB * 1024;
    constexpr double kGiB = kMiB * 1024;
    constexpr double kTiB = kGiB * 1024;
    const double b = static_cast<double>(bytes);
    if (bytes >= (std::uint64_t{1} << 40)) {
        return printed("%.1f TB", b / kTiB);
    }
    if (bytes >= (std::uint64_t{1} << 30)) {
        // Whole gigabytes only when the count is an exact multiple of 2^30.
        if (bytes % (std::uint64_t{1} << 30) == 0) {
            return std::to_string(bytes >> 30) + " GB";
        }
        // 17179869184 bytes are exactly 16 GiB and took the branch above as "16 GB"; 16500000000
        // bytes come here and give "15.4 GB".
        return printed("%.1f GB", b / kGiB);
    }
    if (bytes >= (std::uint64_t{1} << 20)) {
        // The unit is fixed before rounding, so one byte less than 1 GiB prints as "1024 MB".
        return printed("%.0f MB", b / kMiB);
    }
    if (bytes >= 1024) {
        return printed("%.0f KB", b / kKiB);
    }
    return std::to_string(bytes) + " B";
}

// The first line starting with "MemTotal:" decides; if it is malformed the result is empty and no
// later line is tried. "MemTotal: 16318412 kB" gives 16318412 * 1024 = 16710053888.
std::optional<std::uint64_t> memTotalBytes(std::string_view meminfo) {
    for (std::string_view line : splitLines(meminfo)) {
        if (!line.starts_with("MemTotal:")) {
            continue;
        }
        std::string_view value = trimSpace(line.substr(9));
        if (!value.ends_with("kB")) {
            return std::nullopt;
        }
        value = trimSpace(value.substr(0, value.size() - 2));
        std::uint64_t kib = 0;
        const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), kib);
        // The number must fill the whole text between label and unit, and the last test keeps the
        // multiplication by 1024 from wrapping around.
        if (ec != std::errc() || end != value.data() + value.size() || value.empty() ||
            kib > UINT64_MAX / 1024) {
            return std::nullopt;
        }
        return kib * 1024;
    }
    return std::nullopt;
}

// For a machine whose total is known but whose modules cannot be listed. The reason should not be
// empty, because memoryRecordFields reports the gap only when there is text.
MemoryInfo memoryInfoWithoutModules(std::uint64_t totalBytes, std::string reason) {
    MemoryInfo info;
    info.TotalCapacityBytes = totalBytes;
    info.ModulesUnavailable = std::move(reason);
    return info;
}

MemoryInfo memoryInfoFromRows(const std::vector<win32PhysicalMemory>& modules,
                              std::optional<std::uint16_t> slots) {
    MemoryInfo info;
    for (const win32PhysicalMemory& m : modules) {
        MemoryModuleInfo module;
        module.CapacityBytes = m.Capacity;
        module.MemoryType = smbiosMemoryTypeToString(m.SMBIOSMemoryType);
        module.SpeedMHz = m.Speed;
        module.Manufacturer = std::string(trimSpace(m.Manufacturer));
        module.SerialNumber = std::string(trimSpace(m.SerialNumber));
        module.BankLabel = std::string(trimSpace(m.BankLabel));
        module.DeviceLocator = std::string(trimSpace(m.DeviceLocator));
        // The total is the sum of the installed modules, so it can exceed the memory the operating
        // system reports as usable.
        info.TotalCapacityBytes += m.Capacity;
        info.Modules.push_back(std::move(module));
    }
    info.UsedSlots = static_cast<int>(modules.size());
    // An unknown slot count becomes 0. With two modules the difference would be -2, which the
    // clamp below turns into 0 free slots; with four slots known it is 2.
    info.TotalSlots = slots.value_or(0);
    info.FreeSlots = std::max(info.TotalSlots - info.UsedSlots, 0);
    return info;
}

Result<MemoryInfo> memoryInfoFromWmi(const WmiSource& wmi) {
    std::vector<win32PhysicalMemory> modules;
    Status s = queryRows(wmi,
                         "SELECT Capacity, SMBIOSMemoryType, Speed, Manufacturer, SerialNumber, "
                         "BankLabel, DeviceLocator FROM Win32_PhysicalMemory",
                         modules);
    // Only the module query can fail the whole call. If it succeeds without rows, the result is a
    // success with no modules and a total of 0.
    if (!s.ok()) {
        return Error::wrap("WMI Win32_PhysicalMemory query failed: %w", s.error());
    }
    std::vector<win32PhysicalMemoryArray> arrays;
    std::optional<std::uint16_t> slots;
    // The slot count is an extra: when this query fails or returns nothing, slots stays unset and
    // the modules are still reported. When it returns several arrays, the first one's count is
    // used.
    if (queryRows(wmi, "SELECT MemoryDevices FROM Win32_PhysicalMemoryArray", arrays).ok() &&
        !arrays.empty()) {
        slots = arrays.front().MemoryDevices;
    }
    return memoryInfoFromRows(modules, slots);
}

}  // namespace kv::sysinfo
