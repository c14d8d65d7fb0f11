#pragma once
// The decisions of the Linux storage inventory, apart from the files they read: which
// block devices are disks, udev properties, the interface from the bus, the media
// type, partition tables, the mount table and smartctl's JSON report.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sysinfo/storage.h"

namespace kv::sysinfo {

// A /sys/block entry that is a physical disk: backed by a device, and not a loop,
// RAM or compressed-RAM device.
bool isListedBlockDevice(std::string_view name, bool hasDevice);

// The unit serial number of a SCSI VPD page 0x80 (sysfs vpd_pg80), trimmed; empty when
// the page is malformed.
std::string serialFromVpdPage80(std::span<const std::uint8_t> page);

// A udev *_ENC value with its \xNN escapes decoded.
std::string decodeUdevEscapes(std::string_view s);

// The E: properties of a udev database entry (/run/udev/data/b<major>:<minor>).
std::map<std::string, std::string, std::less<>> parseUdevProperties(std::string_view text);

// The interface type from udev's ID_BUS (preferred) or the device's sysfs path:
// "NVMe", "USB", "IDE" (ATA and SATA, as Windows names them), "SCSI", "1394",
// "VirtIO", "MMC" or "Unknown".
std::string interfaceFromBus(std::string_view udevBus, std::string_view sysfsPath);

// "SSD" for NVMe or a non-rotational disk, "HDD" for a rotational one, else "Unknown".
std::string linuxMediaType(bool nvme, std::optional<bool> rotational);

// The host, channel, target and LUN of a SCSI device name ("2:0:1:0").
std::optional<std::array<std::uint32_t, 4>> parseScsiAddress(std::string_view name);

// Reads `out.size()` bytes at `offset`; false when they cannot be read in full.
using BlockRead = std::function<bool(std::uint64_t offset, std::span<std::uint8_t> out)>;

struct PartitionTable {
    std::string style;     // "GPT", "MBR" or the em dash
    bool dynamic = false;  // holds a Logical Disk Manager partition
};

// The partition table of a disk with the given logical block size. GPT when the header
// at block 1 is there; MBR when the boot signature and four plausible entries are;
// otherwise none. Every count and size in a header is checked before it is used.
PartitionTable readPartitionTable(const BlockRead& read, std::uint32_t logicalBlockSize);

// One line of /proc/self/mountinfo.
struct MountEntry {
    std::uint32_t major = 0;
    std::uint32_t minor = 0;
    std::string root;  // the folder of the file system that is mounted
    std::string mountPoint;
    std::string fileSystem;
    std::string source;
};

// The lines of mountinfo that parse; octal escapes (\040) are decoded.
std::vector<MountEntry> parseMountInfo(std::string_view text);

// The SMART record of smartctl's JSON report: failure prediction from smart_status,
// self-test and capability from ata_smart_data; nothing when the report has neither.
std::optional<SmartInfo> smartFromSmartctlJson(std::string_view json);

}  // namespace kv::sysinfo
