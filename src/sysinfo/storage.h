#pragma once
// The physical disks of the machine: media and disk type, state, partition style,
// identity, capacity, interface, the volumes on them and the SMART failure prediction.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.h"
#include "sysinfo/wmi_source.h"

namespace kv::sysinfo {

// The em dash shown for a value that is not known.
inline constexpr std::string_view kNoValue = "\xE2\x80\x94";

struct VolumeInfo {
    std::string DriveLetter;  // the mount point on Linux
    std::string FileSystem;
    std::uint64_t SizeBytes = 0;
    std::string VolumeName;
};

struct SmartInfo {
    bool Available = true;
    bool PredictFailure = false;
    std::string Reason;
    std::string SelfTestStatus;
    std::string SmartCapability;
};

struct DiskInfo {
    std::uint32_t Index = 0;
    std::string DiskManagerName;  // "Disk 0"
    std::string Type;             // "SSD", "HDD" or "Unknown"
    std::string DiskType;         // "Basic" or "Dynamic"
    std::string Status;           // "Online" or "Offline"
    std::string PartitionStyle;   // "MBR", "GPT" or the em dash
    std::string SerialNumber;
    std::string Manufacturer;
    std::string Model;
    std::uint64_t CapacityBytes = 0;
    std::string InterfaceType;
    std::string InterfacePort;
    std::vector<VolumeInfo> Volumes;
    std::optional<SmartInfo> Smart;
};

struct StorageInfo {
    std::vector<DiskInfo> Disks;
};

// The storage inventory of this machine: eight WMI queries on Windows; /sys/block, udev
// data, the partition tables, the mount table and smartctl on Linux.
Result<StorageInfo> GetStorageInfo();

// ---- Neutral rules, shared by the platforms and tested on each ----

// Trimmed, inner runs of blanks collapsed to one, upper-cased.
std::string normalizeSerial(std::string_view s);
// Trimmed and upper-cased.
std::string normalizeInstanceName(std::string_view s);
// MSFT_PhysicalDisk codes: MediaType 3 "HDD", 4 "SSD"; else a spindle speed "HDD";
// else bus type 17 (NVMe) "SSD"; else "Unknown".
std::string resolveMediaType(std::uint16_t mediaType, std::uint32_t spindleSpeed,
                             std::uint16_t busType);
// The quoted DeviceID value of a WMI object path; empty when there is none.
std::string extractDeviceIDFromPath(std::string_view path);
std::string failureReasonToString(std::uint32_t reason);
std::string selfTestStatusToString(std::uint32_t status);
std::string formatInterfacePort(std::string_view interfaceType, std::uint32_t scsiPort,
                                std::uint32_t scsiBus, std::uint32_t scsiTargetId,
                                std::uint32_t scsiLun);
// "Disk 3".
std::string diskManagerName(std::uint32_t index);
// The trimmed text, or the em dash when that is empty.
std::string orNoValue(std::string_view s);

// The Windows inventory over a WMI source: the eight queries, the lookup tables and
// the joins per disk.
Result<StorageInfo> storageInfoFromWmi(const WmiSource& wmi);

}  // namespace kv::sysinfo
