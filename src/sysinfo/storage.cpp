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

// Compared with the BusType of a physical disk, both to name the interface and as the last hint
// for the media type.
constexpr std::uint16_t kBusTypeNVMe = 17;
constexpr std::string_view kStorageNamespace = "ROOT\\Microsoft\\Windows\\Storage";
constexpr std::string_view kWmiNamespace = "ROOT\\WMI";

// The row that drives the whole join, since each one becomes one DiskInfo. Index leads to
// partitions and layout, SerialNumber and Size lead to the physical disk, and PNPDeviceID leads to
// the SMART rows.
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
    // The names repeat the SELECT list of the matching query in storageInfoFromWmi, so a property
    // added or removed here has to change there as well. The same holds for the other row types.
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

// InstanceName is the only link to a drive; it is compared with the drive's PNPDeviceID after
// normalizing.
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

// Carries no number that the join uses, so a row is matched to a drive by serial number, by size
// or by list position.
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

// DeviceID is the key that the link rows refer to, DiskIndex names the disk that gets the volume,
// and Type serves to recognize dynamic disks.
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

// Number is looked up with the Index of a drive.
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

// Both members are WMI object paths rather than plain identifiers: Antecedent names the partition
// and Dependent the logical disk. The identifiers have to be cut out of the quotes before they can
// serve as keys.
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
    // Compiled once, as building a regex is costly and two paths are searched per link. The group
    // needs at least one character, so an empty DeviceID does not match.
    static const std::regex pattern("DeviceID=\"([^\"]+)\"",
                                    std::regex::ECMAScript | std::regex::icase);
    return pattern;
}

// Changes only the letters a to z, whatever the locale. Bytes of multi-byte UTF-8 characters lie
// outside that range and pass through unchanged.
std::string asciiUpper(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return out;
}

// A media type can be missing in two ways: empty when no lookup found a disk, and "Unknown" when
// resolveMediaType could not decide. Both must let the next fallback run.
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
    // The order of the rows matters: a drive's place here is the position that the last fallback
    // of mediaTypeFromPhysicalDisks uses.
    std::vector<win32DiskDrive> drives;
    std::vector<failurePredictStatus> failures;
    std::vector<ataSmartData> ata;
    std::vector<msftPhysicalDisk> physical;
    std::vector<win32Partition> partitions;
    std::vector<msftDisk> disks;
    std::vector<win32LogicalDisk> logical;
    std::vector<win32LogDiskToPart> links;
};

// SMART failure prediction and ATA SMART data, each by normalized instance name.
struct SmartTables {
    std::unordered_map<std::string, FailureEntry> failures;
    std::unordered_map<std::string, AtaEntry> ata;
};

// Keys pass through the same normalizing as the lookup in smartOf; changing one side alone would
// break the match. If two rows normalize to one name, the later row replaces the earlier.
SmartTables smartTablesByInstance(const StorageRows& rows) {
    SmartTables tables;
    for (const failurePredictStatus& r : rows.failures) {
        tables.failures[normalizeInstanceName(r.InstanceName)] = {r.PredictFailure, r.Reason};
    }
    for (const ataSmartData& r : rows.ata) {
        tables.ata[normalizeInstanceName(r.InstanceName)] = {r.SmartCapability, r.SelfTestStatus};
    }
    return tables;
}

// Partition style and online state by disk number.
std::unordered_map<std::uint32_t, DiskLayout> layoutsByDisk(const std::vector<msftDisk>& disks) {
    std::unordered_map<std::uint32_t, DiskLayout> layouts;
    for (const msftDisk& r : disks) {
        // Styles other than 1 and 2 get the same placeholder as a disk without a layout row.
        std::string style = r.PartitionStyle == 1   ? "MBR"
                            : r.PartitionStyle == 2 ? "GPT"
                                                    : std::string(kNoValue);
        layouts[r.Number] = {std::move(style), r.IsOffline ? "Offline" : "Online"};
    }
    return layouts;
}

// The numbers of the disks that hold a Logical Disk Manager partition: dynamic disks.
std::unordered_set<std::uint32_t> dynamicDiskNumbers(
    const std::vector<win32Partition>& partitions) {
    std::unordered_set<std::uint32_t> dynamicDisks;
    for (const win32Partition& r : partitions) {
        // A substring test on lowered text, so a longer type such as "GPT: Logical Disk Manager
        // Data" counts too. One such partition is enough to mark the disk.
        if (asciiLower(r.Type).find("logical disk manager") != std::string::npos) {
            dynamicDisks.insert(r.DiskIndex);
        }
    }
    return dynamicDisks;
}

// The drive letter of each partition that holds a logical disk, by partition identifier.
std::unordered_map<std::string, std::string> driveOfPartition(
    const std::vector<win32LogDiskToPart>& links) {
    std::unordered_map<std::string, std::string> drives;
    for (const win32LogDiskToPart& r : links) {
        std::string partition = extractDeviceIDFromPath(r.Antecedent);
        std::string drive = extractDeviceIDFromPath(r.Dependent);
        // A path without a DeviceID comes back empty; such a link is dropped so that no empty key
        // enters the map.
        if (!partition.empty() && !drive.empty()) {
            drives[partition] = drive;
        }
    }
    return drives;
}

// The fixed drives' volumes by drive letter.
std::unordered_map<std::string, VolumeInfo> fixedDrives(
    const std::vector<win32LogicalDisk>& logical) {
    std::unordered_map<std::string, VolumeInfo> drives;
    for (const win32LogicalDisk& r : logical) {
        // The key has the form "C:", the same text that the link paths carry between their quotes.
        // The copies are needed because trimming yields a view into the row.
        drives[r.DeviceID] = {r.DeviceID, std::string(trimSpace(r.FileSystem)), r.Size,
                              std::string(trimSpace(r.VolumeName))};
    }
    return drives;
}

// The volumes of the fixed drives by disk number, in partition order: each partition is
// followed through its link to the drive it holds.
std::unordered_map<std::uint32_t, std::vector<VolumeInfo>> volumesByDisk(const StorageRows& rows) {
    // Both maps are built up front, so each partition costs two lookups instead of a scan of the
    // link and drive rows.
    const std::unordered_map<std::string, std::string> links = driveOfPartition(rows.links);
    const std::unordered_map<std::string, VolumeInfo> drives = fixedDrives(rows.logical);
    std::unordered_map<std::uint32_t, std::vector<VolumeInfo>> volumes;
    for (const win32Partition& r : rows.partitions) {
        auto link = links.find(r.DeviceID);
        // A partition without a logical disk, for instance a recovery partition, adds no volume.
        if (link == links.end()) {
            continue;
        }
        auto drive = drives.find(link->second);
        // The logical disk rows are limited to fixed drives by their query, so a link to another
        // kind of drive finds nothing here and is passed over.
        if (drive != drives.end()) {
            // If partitions on two disks link to the same drive letter, the volume is listed under
            // both disks.
            volumes[r.DiskIndex].push_back(drive->second);
        }
    }
    return volumes;
}

// What the physical disks tell about a drive, found by its serial number or its size.
// Where several physical disks have one size, the first of them counts.
struct PhysicalDiskTables {
    std::unordered_map<std::string, std::string> mediaBySerial;
    std::unordered_map<std::uint64_t, std::string> mediaBySize;
    std::unordered_map<std::uint64_t, std::uint16_t> busBySize;
};

PhysicalDiskTables physicalDiskTables(const std::vector<msftPhysicalDisk>& physical) {
    PhysicalDiskTables tables;
    for (const msftPhysicalDisk& r : physical) {
        std::string serial = normalizeSerial(r.SerialNumber);
        // Blank serials stay out of the map; otherwise a drive without a serial number would match
        // an unrelated disk without one.
        if (!serial.empty()) {
            tables.mediaBySerial[serial] = resolveMediaType(r.MediaType, r.SpindleSpeed, r.BusType);
        }
    }
    for (const msftPhysicalDisk& r : physical) {
        // emplace leaves an existing entry alone and reports whether it inserted. The bus is
        // stored only on insertion, so the media type and bus kept for a size come from the same
        // disk.
        if (tables.mediaBySize
                .emplace(r.Size, resolveMediaType(r.MediaType, r.SpindleSpeed, r.BusType))
                .second) {
            tables.busBySize[r.Size] = r.BusType;
        }
    }
    return tables;
}

// Every lookup the disks are joined with, made once from the query rows.
struct StorageTables {
    SmartTables smart;
    std::unordered_map<std::uint32_t, DiskLayout> layouts;
    std::unordered_set<std::uint32_t> dynamicDisks;
    std::unordered_map<std::uint32_t, std::vector<VolumeInfo>> volumes;
    PhysicalDiskTables physical;
};

// The initializers fill StorageTables by position, so their order must follow its member order.
StorageTables lookupTables(const StorageRows& rows) {
    return {smartTablesByInstance(rows), layoutsByDisk(rows.disks),
            dynamicDiskNumbers(rows.partitions), volumesByDisk(rows),
            physicalDiskTables(rows.physical)};
}

// The media type the physical disks give a drive: the one with its serial number, else
// the first one of its size, else the one at the drive's own position in the list when
// its size matches. Empty or "Unknown" when none of them tells.
std::string mediaTypeFromPhysicalDisks(const win32DiskDrive& d, std::size_t position,
                                       const std::vector<msftPhysicalDisk>& physical,
                                       const PhysicalDiskTables& tables) {
    std::string mt;
    if (auto it = tables.mediaBySerial.find(normalizeSerial(d.SerialNumber));
        it != tables.mediaBySerial.end()) {
        mt = it->second;
    }
    // A serial match that only says "Unknown" does not end the search. The size lookup replaces it
    // only with a known type, so a miss keeps what was found before.
    if (!knownMediaType(mt)) {
        if (auto it = tables.mediaBySize.find(d.Size);
            it != tables.mediaBySize.end() && knownMediaType(it->second)) {
            mt = it->second;
        }
    }
    // Helps when disks share a size. With two equal disks, the first undecided and the second an
    // SSD, the size map holds "Unknown"; the drive at position 1 then gets "SSD" from physical[1].
    // The length test must precede the indexing.
    if (!knownMediaType(mt) && physical.size() > position && physical[position].Size == d.Size) {
        const msftPhysicalDisk& p = physical[position];
        std::string byPosition = resolveMediaType(p.MediaType, p.SpindleSpeed, p.BusType);
        if (byPosition != "Unknown") {
            mt = byPosition;
        }
    }
    return mt;
}

// The interface the drive reports ("Unknown" when it reports none), or NVMe when the
// physical disk of its size sits on an NVMe bus.
std::string interfaceTypeOf(const win32DiskDrive& d, const PhysicalDiskTables& tables) {
    std::string interfaceType(trimSpace(d.InterfaceType));
    if (interfaceType.empty()) {
        interfaceType = "Unknown";
    }
    // Takes precedence over the reported name, because Win32_DiskDrive commonly gives "SCSI" for
    // NVMe drives.
    if (auto it = tables.busBySize.find(d.Size);
        it != tables.busBySize.end() && it->second == kBusTypeNVMe) {
        interfaceType = "NVMe";
    }
    return interfaceType;
}

// The media type the model name or an NVMe interface suggests; empty when neither does.
std::string mediaTypeFromModel(std::string_view model, std::string_view interfaceType) {
    const std::string upper = asciiUpper(model);
    // The order ranks the hints: a model with both "SSD" and "HDD" in its name yields "SSD", and
    // the interface is consulted only when the name says nothing.
    if (upper.find("NVME") != std::string::npos || upper.find("SSD") != std::string::npos) {
        return "SSD";
    }
    if (upper.find("HDD") != std::string::npos) {
        return "HDD";
    }
    if (equalFold(interfaceType, "NVMe")) {
        return "SSD";
    }
    return {};
}

// The SMART data of a drive. The tables' instance names are the drive's PNP device id,
// as it is or with "_0" appended; nothing when neither table has the drive.
std::optional<SmartInfo> smartOf(std::string_view pnpDeviceID, const SmartTables& tables) {
    const std::string name = normalizeInstanceName(pnpDeviceID);
    // The plain name is tried first, and the first key with a row in either table wins; rows of
    // the two keys are not combined.
    for (const std::string& key : {name, name + "_0"}) {
        // A blank device id gives an empty key, which could otherwise match a row with a blank
        // instance name.
        if (key.empty()) {
            continue;
        }
        auto failure = tables.failures.find(key);
        auto ata = tables.ata.find(key);
        if (failure == tables.failures.end() && ata == tables.ata.end()) {
            continue;
        }
        // One table may have the drive while the other does not; the fields of the missing one
        // keep the defaults of SmartInfo.
        SmartInfo smart;
        if (failure != tables.failures.end()) {
            smart.PredictFailure = failure->second.predictFailure;
            smart.Reason = failureReasonToString(failure->second.reason);
        }
        if (ata != tables.ata.end()) {
            smart.SelfTestStatus = selfTestStatusToString(ata->second.selfTest);
            smart.SmartCapability = ata->second.capability != 0 ? "Supported" : "Not supported";
        }
        return smart;
    }
    return std::nullopt;
}

// One drive joined with everything the tables know of it; `position` is its place in
// the list of drives.
DiskInfo diskOf(const win32DiskDrive& d, std::size_t position,
                const std::vector<msftPhysicalDisk>& physical, const StorageTables& tables) {
    // Settled first, because the guess from the model and the port text both depend on it.
    const std::string interfaceType = interfaceTypeOf(d, tables.physical);
    std::string mt = mediaTypeFromPhysicalDisks(d, position, physical, tables.physical);
    // The guess is a last resort and does not override what a physical disk row told. When it is
    // empty too, mt stays as it was.
    if (!knownMediaType(mt)) {
        if (std::string guessed = mediaTypeFromModel(d.Model, interfaceType); !guessed.empty()) {
            mt = std::move(guessed);
        }
    }

    DiskInfo disk;
    disk.Index = d.Index;
    disk.DiskManagerName = diskManagerName(d.Index);
    disk.InterfacePort = formatInterfacePort(interfaceType, d.SCSIPort, d.SCSIBus, d.SCSITargetId,
                                             d.SCSILogicalUnit);
    // Covers the case where no lookup found a disk and the model gave no hint, which leaves mt
    // empty.
    disk.Type = mt.empty() ? "Unknown" : mt;
    // "Basic" is also the answer for a disk without partitions, as only a partition row can put a
    // number into the set.
    disk.DiskType = tables.dynamicDisks.contains(d.Index) ? "Dynamic" : "Basic";
    // MSFT_Disk is an optional source, so a missing row is normal: the disk is then shown as
    // "Online" with the placeholder for its style.
    auto layout = tables.layouts.find(d.Index);
    disk.Status = layout != tables.layouts.end() ? layout->second.status : "Online";
    disk.PartitionStyle =
        layout != tables.layouts.end() ? layout->second.style : std::string(kNoValue);
    disk.Smart = smartOf(d.PNPDeviceID, tables.smart);
    disk.SerialNumber = orNoValue(d.SerialNumber);
    disk.Manufacturer = orNoValue(d.Manufacturer);
    // Trimmed only: a blank model stays empty, unlike the serial number and manufacturer, which
    // get the placeholder.
    disk.Model = std::string(trimSpace(d.Model));
    disk.CapacityBytes = d.Size;
    disk.InterfaceType = interfaceType;
    if (auto it = tables.volumes.find(d.Index); it != tables.volumes.end()) {
        disk.Volumes = it->second;
    }
    return disk;
}

StorageInfo joinStorageRows(const StorageRows& rows) {
    const StorageTables tables = lookupTables(rows);
    StorageInfo info;
    // Counts by index because diskOf needs the position as well as the row. Drives are neither
    // filtered nor sorted, so the result keeps the order of the query.
    for (std::size_t i = 0; i < rows.drives.size(); ++i) {
        info.Disks.push_back(diskOf(rows.drives[i], i, rows.physical, tables));
    }
    return info;
}

}  // namespace

// Makes serial numbers from two WMI classes comparable: the ends are trimmed, each inner run of
// white space becomes one space, and letters are raised. For example, "  ab \t 12 " becomes "AB
// 12".
std::string normalizeSerial(std::string_view s) {
    std::string out;
    bool gap = false;
    for (char c : trimSpace(s)) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r') {
            gap = true;
            continue;
        }
        // The space is written only when the next visible character arrives, so a run of any
        // length yields one.
        if (gap && !out.empty()) {
            out += ' ';
        }
        gap = false;
        out += c;
    }
    return asciiUpper(out);
}

// Inner white space is kept as it is, unlike in normalizeSerial.
std::string normalizeInstanceName(std::string_view s) {
    return asciiUpper(trimSpace(s));
}

// The tests run from the explicit answer to the weaker hints, and the first that applies decides.
// (4, 7200, 0) gives "SSD" because the media type is tested before the speed; (0, 0, 17) gives
// "SSD" from the bus; (0, 0, 0) gives "Unknown".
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

// Returns the first quoted value after DeviceID=, so a path ending in
// Win32_LogicalDisk.DeviceID="C:" gives C: without the quotes. A path without one gives an empty
// string, which driveOfPartition treats as no link.
std::string extractDeviceIDFromPath(std::string_view path) {
    // Typed on the iterator of string_view, since std::cmatch works on const char* and the two
    // need not be the same type.
    std::match_results<std::string_view::const_iterator> match;
    if (!std::regex_search(path.begin(), path.end(), match, deviceIDPathRegex())) {
        return {};
    }
    return match[1].str();
}

// Codes other than 0 and 255 have no text here and are shown as decimal numbers, so 5 gives "5".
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
        // A code without a text is shown as its number, so 9 gives "9".
        default:
            return std::to_string(status);
    }
}

// The port comes before the bus in the parameters but after it in the text; as all four numbers
// have one type, swapped arguments would compile unnoticed. ("scsi", 1, 0, 2, 0) gives "Bus 0,
// Port 1, Target 2, LUN 0".
std::string formatInterfacePort(std::string_view interfaceType, std::uint32_t scsiPort,
                                std::uint32_t scsiBus, std::uint32_t scsiTargetId,
                                std::uint32_t scsiLun) {
    std::string type = asciiUpper(interfaceType);
    // Compared in upper case, so the "NVMe" that interfaceTypeOf sets matches as well.
    if (type == "NVME" || type == "SCSI") {
        return "Bus " + std::to_string(scsiBus) + ", Port " + std::to_string(scsiPort) +
               ", Target " + std::to_string(scsiTargetId) + ", LUN " + std::to_string(scsiLun);
    }
    if (type == "IDE" || type == "USB" || type == "1394") {
        return "Port " + std::to_string(scsiPort);
    }
    // For the remaining types, two zeros are taken as no address given, since zero is also the
    // default of a row's fields.
    if (scsiPort == 0 && scsiBus == 0) {
        return std::string(kNoValue);
    }
    return "Bus " + std::to_string(scsiBus) + ", Port " + std::to_string(scsiPort);
}

std::string diskManagerName(std::uint32_t index) {
    return "Disk " + std::to_string(index);
}

// Text of white space alone counts as missing; other text is returned trimmed.
std::string orNoValue(std::string_view s) {
    std::string_view t = trimSpace(s);
    return t.empty() ? std::string(kNoValue) : std::string(t);
}

// Collects all rows first and joins them at the end. Drives, partitions, logical disks and their
// links are required, and a failure of one ends the call with an error naming its class; the
// SMART, physical disk and layout queries may fail.
Result<StorageInfo> storageInfoFromWmi(const WmiSource& wmi) {
    StorageRows rows;
    Status s = queryRows(wmi,
                         "SELECT Index, DeviceID, PNPDeviceID, SerialNumber, InterfaceType, Size, "
                         "Model, Manufacturer, SCSIBus, SCSIPort, SCSITargetId, SCSILogicalUnit "
                         "FROM Win32_DiskDrive",
                         rows.drives);
    // Without drives there is nothing to join, so the other queries are not started.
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
    // Required because the result could not show the gap: every disk would appear as basic and
    // without volumes, just like an empty one.
    if (!s.ok()) {
        return Error::wrap("Win32_DiskPartition: %w", s.error());
    }
    (void)queryRows(wmi, "SELECT Number, PartitionStyle, IsOffline, Size FROM MSFT_Disk",
                    rows.disks, kStorageNamespace);
    // DriveType 3 selects local fixed disks, which is what keeps removable, network and optical
    // drives out of the volumes.
    s = queryRows(wmi,
                  "SELECT DeviceID, FileSystem, Size, VolumeName FROM Win32_LogicalDisk WHERE "
                  "DriveType=3",
                  rows.logical);
    if (!s.ok()) {
        return Error::wrap("Win32_LogicalDisk: %w", s.error());
    }
    s = queryRows(wmi, "SELECT Antecedent, Dependent FROM Win32_LogicalDiskToPartition",
                  rows.links);
    // These rows are the only bridge from a partition to its drive letter; without them no volume
    // could be assigned to a disk.
    if (!s.ok()) {
        return Error::wrap("Win32_LogicalDiskToPartition: %w", s.error());
    }
    return joinStorageRows(rows);
}

}  // namespace kv::sysinfo
