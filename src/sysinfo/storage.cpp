// The storage rules shared by the platforms, and the Windows inventory: eight WMI
// queries joined by disk number, serial number, size, partition identifier and device
// instance name.

#include "sysinfo/storage.h"

#include <algorithm>
#include <map>
#include <regex>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "common/text.h"

namespace kv::sysinfo {

namespace {

using platform::WmiField;

constexpr std::uint16_t kBusTypeNVMe = 17;
constexpr std::string_view kStorageNamespace = "ROOT\\Microsoft\\Windows\\Storage";
constexpr std::string_view kWmiNamespace = "ROOT\\WMI";

struct win32DiskDrive {
    std::uint32_t Index = 0;
    std::string DeviceID;
    std::string PNPDeviceID;
    std::string SerialNumber;
    std::string InterfaceType;
    std::uint64_t Size = 0;
    std::string Model;
    std::string Manufacturer;
    std::uint32_t SCSIBus = 0;
    std::uint16_t SCSIPort = 0;
    std::uint16_t SCSITargetId = 0;
    std::uint16_t SCSILogicalUnit = 0;
    static std::vector<WmiField<win32DiskDrive>> wmiFields() {
        return {{"Index", &win32DiskDrive::Index},
                {"DeviceID", &win32DiskDrive::DeviceID},
                {"PNPDeviceID", &win32DiskDrive::PNPDeviceID},
                {"SerialNumber", &win32DiskDrive::SerialNumber},
                {"InterfaceType", &win32DiskDrive::InterfaceType},
                {"Size", &win32DiskDrive::Size},
                {"Model", &win32DiskDrive::Model},
                {"Manufacturer", &win32DiskDrive::Manufacturer},
                {"SCSIBus", &win32DiskDrive::SCSIBus},
                {"SCSIPort", &win32DiskDrive::SCSIPort},
                {"SCSITargetId", &win32DiskDrive::SCSITargetId},
                {"SCSILogicalUnit", &win32DiskDrive::SCSILogicalUnit}};
    }
};

struct failurePredictStatus {
    std::string InstanceName;
    bool PredictFailure = false;
    std::uint32_t Reason = 0;
    static std::vector<WmiField<failurePredictStatus>> wmiFields() {
        return {{"InstanceName", &failurePredictStatus::InstanceName},
                {"PredictFailure", &failurePredictStatus::PredictFailure},
                {"Reason", &failurePredictStatus::Reason}};
    }
};

struct ataSmartData {
    std::string InstanceName;
    std::uint16_t SmartCapability = 0;
    std::uint8_t SelfTestStatus = 0;
    static std::vector<WmiField<ataSmartData>> wmiFields() {
        return {{"InstanceName", &ataSmartData::InstanceName},
                {"SmartCapability", &ataSmartData::SmartCapability},
                {"SelfTestStatus", &ataSmartData::SelfTestStatus}};
    }
};

struct msftPhysicalDisk {
    std::string DeviceID;
    std::uint16_t MediaType = 0;
    std::uint16_t BusType = 0;
    std::uint64_t Size = 0;
    std::string SerialNumber;
    std::uint32_t SpindleSpeed = 0;
    static std::vector<WmiField<msftPhysicalDisk>> wmiFields() {
        return {{"DeviceID", &msftPhysicalDisk::DeviceID},
                {"MediaType", &msftPhysicalDisk::MediaType},
                {"BusType", &msftPhysicalDisk::BusType},
                {"Size", &msftPhysicalDisk::Size},
                {"SerialNumber", &msftPhysicalDisk::SerialNumber},
                {"SpindleSpeed", &msftPhysicalDisk::SpindleSpeed}};
    }
};

struct win32Partition {
    std::uint32_t DiskIndex = 0;
    std::string DeviceID;
    std::uint64_t Size = 0;
    std::string Type;
    static std::vector<WmiField<win32Partition>> wmiFields() {
        return {{"DiskIndex", &win32Partition::DiskIndex},
                {"DeviceID", &win32Partition::DeviceID},
                {"Size", &win32Partition::Size},
                {"Type", &win32Partition::Type}};
    }
};

struct msftDisk {
    std::uint32_t Number = 0;
    std::uint16_t PartitionStyle = 0;
    bool IsOffline = false;
    std::uint64_t Size = 0;
    static std::vector<WmiField<msftDisk>> wmiFields() {
        return {{"Number", &msftDisk::Number},
                {"PartitionStyle", &msftDisk::PartitionStyle},
                {"IsOffline", &msftDisk::IsOffline},
                {"Size", &msftDisk::Size}};
    }
};

struct win32LogicalDisk {
    std::string DeviceID;
    std::string FileSystem;
    std::uint64_t Size = 0;
    std::string VolumeName;
    static std::vector<WmiField<win32LogicalDisk>> wmiFields() {
        return {{"DeviceID", &win32LogicalDisk::DeviceID},
                {"FileSystem", &win32LogicalDisk::FileSystem},
                {"Size", &win32LogicalDisk::Size},
                {"VolumeName", &win32LogicalDisk::VolumeName}};
    }
};

struct win32LogDiskToPart {
    std::string Antecedent;
    std::string Dependent;
    static std::vector<WmiField<win32LogDiskToPart>> wmiFields() {
        return {{"Antecedent", &win32LogDiskToPart::Antecedent},
                {"Dependent", &win32LogDiskToPart::Dependent}};
    }
};

// DeviceID="<value>" inside a WMI object path. WMI property names are not case
// sensitive, and some providers spell the key DeviceId, so the name matches in any case.
const std::regex& deviceIDPathRegex() {
    static const std::regex pattern("DeviceID=\"([^\"]+)\"",
                                    std::regex::ECMAScript | std::regex::icase);
    return pattern;
}

std::string asciiUpper(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return out;
}

bool knownMediaType(std::string_view mt) {
    return !mt.empty() && mt != "Unknown";
}

struct FailureEntry {
    bool predictFailure = false;
    std::uint32_t reason = 0;
};

struct AtaEntry {
    std::uint16_t capability = 0;
    std::uint8_t selfTest = 0;
};

struct DiskLayout {
    std::string style;
    std::string status;
};

// The rows of the eight queries.
struct StorageRows {
    std::vector<win32DiskDrive> drives;
    std::vector<failurePredictStatus> failures;
    std::vector<ataSmartData> ata;
    std::vector<msftPhysicalDisk> physical;
    std::vector<win32Partition> partitions;
    std::vector<msftDisk> disks;
    std::vector<win32LogicalDisk> logical;
    std::vector<win32LogDiskToPart> links;
};

StorageInfo joinStorageRows(const StorageRows& rows) {
    // 1 and 2: SMART tables by instance name.
    std::unordered_map<std::string, FailureEntry> failureTable;
    for (const failurePredictStatus& r : rows.failures) {
        failureTable[normalizeInstanceName(r.InstanceName)] = {r.PredictFailure, r.Reason};
    }
    std::unordered_map<std::string, AtaEntry> ataTable;
    for (const ataSmartData& r : rows.ata) {
        ataTable[normalizeInstanceName(r.InstanceName)] = {r.SmartCapability, r.SelfTestStatus};
    }
    // 3: partition style and state by disk number.
    std::unordered_map<std::uint32_t, DiskLayout> layouts;
    for (const msftDisk& r : rows.disks) {
        std::string style = r.PartitionStyle == 1   ? "MBR"
                            : r.PartitionStyle == 2 ? "GPT"
                                                    : std::string(kNoValue);
        layouts[r.Number] = {std::move(style), r.IsOffline ? "Offline" : "Online"};
    }
    // 4: dynamic disks.
    std::unordered_set<std::uint32_t> dynamicDisks;
    for (const win32Partition& r : rows.partitions) {
        if (asciiLower(r.Type).find("logical disk manager") != std::string::npos) {
            dynamicDisks.insert(r.DiskIndex);
        }
    }
    // 5: partition to drive.
    std::unordered_map<std::string, std::string> driveOfPartition;
    for (const win32LogDiskToPart& r : rows.links) {
        std::string partition = extractDeviceIDFromPath(r.Antecedent);
        std::string drive = extractDeviceIDFromPath(r.Dependent);
        if (!partition.empty() && !drive.empty()) {
            driveOfPartition[partition] = drive;
        }
    }
    // 6: fixed drives.
    std::unordered_map<std::string, VolumeInfo> drives;
    for (const win32LogicalDisk& r : rows.logical) {
        drives[r.DeviceID] = {r.DeviceID, std::string(trimSpace(r.FileSystem)), r.Size,
                              std::string(trimSpace(r.VolumeName))};
    }
    // 7 and 8: media type by serial, media and bus type by size (first row wins).
    std::unordered_map<std::string, std::string> mediaBySerial;
    std::unordered_map<std::uint64_t, std::string> mediaBySize;
    std::unordered_map<std::uint64_t, std::uint16_t> busBySize;
    for (const msftPhysicalDisk& r : rows.physical) {
        std::string serial = normalizeSerial(r.SerialNumber);
        if (!serial.empty()) {
            mediaBySerial[serial] = resolveMediaType(r.MediaType, r.SpindleSpeed, r.BusType);
        }
    }
    for (const msftPhysicalDisk& r : rows.physical) {
        if (mediaBySize.emplace(r.Size, resolveMediaType(r.MediaType, r.SpindleSpeed, r.BusType))
                .second) {
            busBySize[r.Size] = r.BusType;
        }
    }
    // 9: volumes by disk, in partition order.
    std::unordered_map<std::uint32_t, std::vector<VolumeInfo>> volumesByDisk;
    for (const win32Partition& r : rows.partitions) {
        auto link = driveOfPartition.find(r.DeviceID);
        if (link == driveOfPartition.end()) {
            continue;
        }
        auto drive = drives.find(link->second);
        if (drive != drives.end()) {
            volumesByDisk[r.DiskIndex].push_back(drive->second);
        }
    }

    StorageInfo info;
    for (std::size_t i = 0; i < rows.drives.size(); ++i) {
        const win32DiskDrive& d = rows.drives[i];
        std::string mt;
        if (auto it = mediaBySerial.find(normalizeSerial(d.SerialNumber));
            it != mediaBySerial.end()) {
            mt = it->second;
        }
        if (!knownMediaType(mt)) {
            if (auto it = mediaBySize.find(d.Size);
                it != mediaBySize.end() && knownMediaType(it->second)) {
                mt = it->second;
            }
        }
        if (!knownMediaType(mt) && rows.physical.size() > i && rows.physical[i].Size == d.Size) {
            const msftPhysicalDisk& p = rows.physical[i];
            std::string byPosition = resolveMediaType(p.MediaType, p.SpindleSpeed, p.BusType);
            if (byPosition != "Unknown") {
                mt = byPosition;
            }
        }
        std::string interfaceType(trimSpace(d.InterfaceType));
        if (interfaceType.empty()) {
            interfaceType = "Unknown";
        }
        if (auto it = busBySize.find(d.Size); it != busBySize.end() && it->second == kBusTypeNVMe) {
            interfaceType = "NVMe";
        }
        if (!knownMediaType(mt)) {
            std::string model = asciiUpper(d.Model);
            if (model.find("NVME") != std::string::npos || model.find("SSD") != std::string::npos) {
                mt = "SSD";
            } else if (model.find("HDD") != std::string::npos) {
                mt = "HDD";
            } else if (equalFold(interfaceType, "NVMe")) {
                mt = "SSD";
            }
        }

        DiskInfo disk;
        disk.Index = d.Index;
        disk.DiskManagerName = diskManagerName(d.Index);
        disk.InterfacePort = formatInterfacePort(interfaceType, d.SCSIPort, d.SCSIBus,
                                                 d.SCSITargetId, d.SCSILogicalUnit);
        disk.Type = mt.empty() ? "Unknown" : mt;
        disk.DiskType = dynamicDisks.contains(d.Index) ? "Dynamic" : "Basic";
        auto layout = layouts.find(d.Index);
        disk.Status = layout != layouts.end() ? layout->second.status : "Online";
        disk.PartitionStyle =
            layout != layouts.end() ? layout->second.style : std::string(kNoValue);

        std::string key1 = normalizeInstanceName(d.PNPDeviceID);
        for (const std::string& key : {key1, key1 + "_0"}) {
            if (key.empty()) {
                continue;
            }
            auto failure = failureTable.find(key);
            auto ata = ataTable.find(key);
            if (failure == failureTable.end() && ata == ataTable.end()) {
                continue;
            }
            SmartInfo smart;
            if (failure != failureTable.end()) {
                smart.PredictFailure = failure->second.predictFailure;
                smart.Reason = failureReasonToString(failure->second.reason);
            }
            if (ata != ataTable.end()) {
                smart.SelfTestStatus = selfTestStatusToString(ata->second.selfTest);
                smart.SmartCapability = ata->second.capability != 0 ? "Supported" : "Not supported";
            }
            disk.Smart = std::move(smart);
            break;
        }

        disk.SerialNumber = orNoValue(d.SerialNumber);
        disk.Manufacturer = orNoValue(d.Manufacturer);
        disk.Model = std::string(trimSpace(d.Model));
        disk.CapacityBytes = d.Size;
        disk.InterfaceType = interfaceType;
        if (auto it = volumesByDisk.find(d.Index); it != volumesByDisk.end()) {
            disk.Volumes = it->second;
        }
        info.Disks.push_back(std::move(disk));
    }
    return info;
}

}  // namespace

std::string normalizeSerial(std::string_view s) {
    std::string out;
    bool gap = false;
    for (char c : trimSpace(s)) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r') {
            gap = true;
            continue;
        }
        if (gap && !out.empty()) {
            out += ' ';
        }
        gap = false;
        out += c;
    }
    return asciiUpper(out);
}

std::string normalizeInstanceName(std::string_view s) {
    return asciiUpper(trimSpace(s));
}

std::string resolveMediaType(std::uint16_t mediaType, std::uint32_t spindleSpeed,
                             std::uint16_t busType) {
    if (mediaType == 3) {
        return "HDD";
    }
    if (mediaType == 4) {
        return "SSD";
    }
    if (spindleSpeed != 0) {
        return "HDD";
    }
    if (busType == kBusTypeNVMe) {
        return "SSD";
    }
    return "Unknown";
}

std::string extractDeviceIDFromPath(std::string_view path) {
    std::match_results<std::string_view::const_iterator> match;
    if (!std::regex_search(path.begin(), path.end(), match, deviceIDPathRegex())) {
        return {};
    }
    return match[1].str();
}

std::string failureReasonToString(std::uint32_t reason) {
    if (reason == 0) {
        return "Unknown";
    }
    if (reason == 255) {
        return "Test - Not a failure";
    }
    return std::to_string(reason);
}

std::string selfTestStatusToString(std::uint32_t status) {
    switch (status) {
        case 0:
            return "OK (no error or never run)";
        case 1:
            return "Aborted by host";
        case 2:
            return "Interrupted by host";
        case 3:
            return "Fatal/unknown error";
        case 4:
            return "Failed (element unknown)";
        case 5:
            return "Electrical test failed";
        case 6:
            return "Servo/seek test failed";
        case 7:
            return "Read test failed";
        case 15:
            return "In progress";
        default:
            return std::to_string(status);
    }
}

std::string formatInterfacePort(std::string_view interfaceType, std::uint32_t scsiPort,
                                std::uint32_t scsiBus, std::uint32_t scsiTargetId,
                                std::uint32_t scsiLun) {
    std::string type = asciiUpper(interfaceType);
    if (type == "NVME" || type == "SCSI") {
        return "Bus " + std::to_string(scsiBus) + ", Port " + std::to_string(scsiPort) +
               ", Target " + std::to_string(scsiTargetId) + ", LUN " + std::to_string(scsiLun);
    }
    if (type == "IDE" || type == "USB" || type == "1394") {
        return "Port " + std::to_string(scsiPort);
    }
    if (scsiPort == 0 && scsiBus == 0) {
        return std::string(kNoValue);
    }
    return "Bus " + std::to_string(scsiBus) + ", Port " + std::to_string(scsiPort);
}

std::string diskManagerName(std::uint32_t index) {
    return "Disk " + std::to_string(index);
}

std::string orNoValue(std::string_view s) {
    std::string_view t = trimSpace(s);
    return t.empty() ? std::string(kNoValue) : std::string(t);
}

Result<StorageInfo> storageInfoFromWmi(const WmiSource& wmi) {
    StorageRows rows;
    Status s = queryRows(wmi,
                         "SELECT Index, DeviceID, PNPDeviceID, SerialNumber, InterfaceType, Size, "
                         "Model, Manufacturer, SCSIBus, SCSIPort, SCSITargetId, SCSILogicalUnit "
                         "FROM Win32_DiskDrive",
                         rows.drives);
    if (!s.ok()) {
        return Error::wrap("Win32_DiskDrive: %w", s.error());
    }
    // The sources whose failure only leaves fields at their fallbacks: whatever rows
    // they delivered are used.
    (void)queryRows(wmi,
                    "SELECT InstanceName, PredictFailure, Reason FROM "
                    "MSStorageDriver_FailurePredictStatus",
                    rows.failures, kWmiNamespace);
    (void)queryRows(wmi,
                    "SELECT InstanceName, SmartCapability, SelfTestStatus FROM "
                    "MSStorageDriver_ATAPISmartData",
                    rows.ata, kWmiNamespace);
    (void)queryRows(wmi,
                    "SELECT DeviceID, MediaType, BusType, Size, SerialNumber, SpindleSpeed FROM "
                    "MSFT_PhysicalDisk",
                    rows.physical, kStorageNamespace);
    s = queryRows(wmi, "SELECT DiskIndex, DeviceID, Size, Type FROM Win32_DiskPartition",
                  rows.partitions);
    if (!s.ok()) {
        return Error::wrap("Win32_DiskPartition: %w", s.error());
    }
    (void)queryRows(wmi, "SELECT Number, PartitionStyle, IsOffline, Size FROM MSFT_Disk",
                    rows.disks, kStorageNamespace);
    s = queryRows(wmi,
                  "SELECT DeviceID, FileSystem, Size, VolumeName FROM Win32_LogicalDisk WHERE "
                  "DriveType=3",
                  rows.logical);
    if (!s.ok()) {
        return Error::wrap("Win32_LogicalDisk: %w", s.error());
    }
    s = queryRows(wmi, "SELECT Antecedent, Dependent FROM Win32_LogicalDiskToPartition",
                  rows.links);
    if (!s.ok()) {
        return Error::wrap("Win32_LogicalDiskToPartition: %w", s.error());
    }
    return joinStorageRows(rows);
}

}  // namespace kv::sysinfo
