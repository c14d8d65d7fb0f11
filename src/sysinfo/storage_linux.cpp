// The storage inventory on Linux: the disks of /sys/block with their sysfs attributes
// and udev data, the partition table read from the device, the volumes of the mount
// table, and SMART from smartctl's JSON report.

#include "sysinfo/storage_linux.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <climits>
#include <cstdlib>

#include "common/text.h"
#include "platform/process.h"
#include "platform/tool.h"
#include "sysinfo/linux_files.h"
#include "sysinfo/storage_linux_rules.h"

namespace kv::sysinfo {

namespace {

// Collects and sorts the names under /sys/block, reads the mount table once, then fills one
// DiskInfo per name. The major:minor device number joins the sources: it selects the udev record
// and links a disk and its partitions to their mounts. A source that cannot be read leaves an
// empty, zero, default or em dash value, so a listed disk is dropped only when its own device
// number is unreadable. One flag travels from disk to disk, so that a smartctl that cannot be
// started is not tried again for the rest.
constexpr std::size_t kMaxMountInfoBytes = 16u << 20;
// The cap holds for one folder listing, so it bounds the entries scanned under a single disk as
// well as the disks themselves.
constexpr std::size_t kMaxDisks = 4096;
// smartctl reads a few pages from the disk; a healthy one answers in well under a second.
constexpr std::chrono::milliseconds kSmartctlTimeLimit{10000};

struct DeviceNumber {
    std::uint32_t major = 0;
    std::uint32_t minor = 0;
    bool operator==(const DeviceNumber&) const = default;
};

// Turns text such as "8:16" into major 8 and minor 16. Text without a colon, or without digits on
// either side of it, gives no number.
std::optional<DeviceNumber> deviceNumber(const std::string& devFile) {
    std::string text = readTrimmed(devFile);
    std::size_t colon = text.find(':');
    DeviceNumber n;
    if (colon == std::string::npos ||
        std::from_chars(text.data(), text.data() + colon, n.major).ec != std::errc() ||
        std::from_chars(text.data() + colon + 1, text.data() + text.size(), n.minor).ec !=
            std::errc()) {
        return std::nullopt;
    }
    return n;
}

// The entries of /sys/block are symbolic links into the device tree. The resolved path holds the
// bus folders that interfaceFromBus looks for, and for a SCSI disk the address in its last part. A
// path that cannot be resolved gives an empty string.
std::string realPath(const std::string& path) {
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : std::string();
}

// lstat looks at the link itself, so a link counts as present even when its target is gone.
bool exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

std::vector<std::string> folderEntries(const std::string& path) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(path.c_str());
    if (dir == nullptr) {
        return names;
    }
    while (const dirent* entry = ::readdir(dir)) {
        // The dot test drops "." and ".." along with hidden names. Names past the cap are read but
        // not kept.
        if (entry->d_name[0] != '.' && names.size() < kMaxDisks) {
            names.emplace_back(entry->d_name);
        }
    }
    ::closedir(dir);
    return names;
}

// sda < sdb < sdaa, nvme0n1 < nvme1n1 < nvme10n1: digit runs compare as numbers.
bool naturalLess(std::string_view a, std::string_view b) {
    // Each name has its own cursor, because equal numbers can differ in length: "07" and "7" move
    // the two by different amounts.
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        bool da = a[i] >= '0' && a[i] <= '9';
        bool db = b[j] >= '0' && b[j] <= '9';
        if (da && db) {
            std::size_t ei = i, ej = j;
            while (ei < a.size() && a[ei] >= '0' && a[ei] <= '9') {
                ++ei;
            }
            while (ej < b.size() && b[ej] >= '0' && b[ej] <= '9') {
                ++ej;
            }
            std::string_view na = a.substr(i, ei - i), nb = b.substr(j, ej - j);
            // With leading zeros gone, the longer run is the larger number, and runs of equal
            // length compare as text. So "10" beats "9" by two digits to one, without a conversion
            // that could overflow. One digit is kept so that "0" does not become empty.
            while (na.size() > 1 && na.front() == '0') {
                na.remove_prefix(1);
            }
            while (nb.size() > 1 && nb.front() == '0') {
                nb.remove_prefix(1);
            }
            if (na.size() != nb.size()) {
                return na.size() < nb.size();
            }
            if (na != nb) {
                return na < nb;
            }
            i = ei;
            j = ej;
            continue;
        }
        if (a[i] != b[j]) {
            return a[i] < b[j];
        }
        ++i;
        ++j;
    }
    // One name has run out here, and the one with less left sorts first: "sda" before "sda1". Two
    // names that end together give false, which std::sort needs for equal elements.
    return a.size() - i < b.size() - j;
}

using UdevProperties = std::map<std::string, std::string, std::less<>>;

// The udev database names a block device's record by number, such as b8:0, not by its /dev name. A
// failed read gives an empty map, so later lookups find nothing and the callers' fallbacks take
// over.
UdevProperties udevData(DeviceNumber n) {
    std::optional<std::string> text = readFileLimited(
        "/run/udev/data/b" + std::to_string(n.major) + ":" + std::to_string(n.minor), 1u << 20);
    return text ? parseUdevProperties(*text) : UdevProperties();
}

// Prefers the _ENC form, which keeps characters that udev replaces in the plain one: "My\x20Disk"
// decodes to "My Disk", while the plain value reads "My_Disk". Decoding comes before trimming so
// that encoded padding goes too. An encoded value that is present but blank still wins and gives
// an empty string.
std::string udevValue(const UdevProperties& p, std::string_view key) {
    auto encoded = p.find(std::string(key) + "_ENC");
    if (encoded != p.end()) {
        return std::string(trimSpace(decodeUdevEscapes(encoded->second)));
    }
    auto plain = p.find(key);
    return plain != p.end() ? std::string(trimSpace(plain->second)) : std::string();
}

// A maker name: not libata's placeholder, not a numeric vendor id.
std::string makerName(std::string_view vendor) {
    std::string_view v = trimSpace(vendor);
    if (v == "ATA" || v.starts_with("0x")) {
        return {};
    }
    return std::string(v);
}

PartitionTable partitionTable(const std::string& name, std::uint32_t blockSize) {
    int fd = ::open(("/dev/" + name).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    // Opening the raw device normally needs elevated rights. Without them the style is the em dash
    // and the disk counts as not dynamic.
    if (fd < 0) {
        return {std::string(kNoValue), false};
    }
    BlockRead read = [fd](std::uint64_t offset, std::span<std::uint8_t> out) {
        std::size_t done = 0;
        while (done < out.size()) {
            // pread may return fewer bytes than asked, so the loop goes on until the span is full.
            // An error or the end of the device fails the whole read, and the parser never works
            // on a half-filled buffer.
            ssize_t n = ::pread(fd, out.data() + done, out.size() - done,
                                static_cast<off_t>(offset + done));
            if (n <= 0) {
                return false;
            }
            done += static_cast<std::size_t>(n);
        }
        return true;
    };
    // The reader holds the bare descriptor, so the table has to be complete before the descriptor
    // is closed.
    PartitionTable table = readPartitionTable(read, blockSize);
    ::close(fd);
    return table;
}

struct Partition {
    std::uint64_t number = 0;
    DeviceNumber dev;
};

// The disk itself and its partitions, in partition order.
std::vector<DeviceNumber> diskDevices(const std::string& base, const std::string& name,
                                      DeviceNumber disk) {
    std::vector<Partition> partitions;
    for (const std::string& entry : folderEntries(base)) {
        // Partitions are subfolders named after their disk, as sda1 is under sda. The prefix
        // passes over attribute folders such as queue, and the "partition" file then confirms the
        // match.
        if (!entry.starts_with(name)) {
            continue;
        }
        std::optional<std::uint64_t> number = readUnsigned(base + entry + "/partition");
        std::optional<DeviceNumber> dev = deviceNumber(base + entry + "/dev");
        if (number && dev) {
            partitions.push_back({*number, *dev});
        }
    }
    // readdir promises no order. Sorting by number puts partition 2 before partition 10.
    std::sort(partitions.begin(), partitions.end(),
              [](const Partition& a, const Partition& b) { return a.number < b.number; });
    // The disk itself comes first because a file system can fill a whole device without a
    // partition table.
    std::vector<DeviceNumber> devices{disk};
    for (const Partition& p : partitions) {
        devices.push_back(p.dev);
    }
    return devices;
}

// dev is the device used for matching. It can differ from the numbers inside entry when those were
// anonymous and the source was looked up instead.
struct Mounted {
    DeviceNumber dev;
    MountEntry entry;
};

// Mounts of whole file systems on block devices, with the device each is on. A file
// system that reports an anonymous device number (btrfs) is found through its source.
std::vector<Mounted> blockMounts() {
    std::vector<Mounted> mounts;
    std::optional<std::string> text = readFileLimited("/proc/self/mountinfo", kMaxMountInfoBytes);
    if (!text) {
        return mounts;
    }
    for (MountEntry& e : parseMountInfo(*text)) {
        if (e.root != "/") {
            continue;  // a bind mount of a folder inside a file system
        }
        DeviceNumber dev{e.major, e.minor};
        // For example, a btrfs mount listed as 0:35 with the source /dev/sda2 becomes 8:2, which
        // then matches that partition.
        if (dev.major == 0 && e.source.starts_with("/dev/")) {
            struct stat st {};
            if (::stat(e.source.c_str(), &st) != 0 || !S_ISBLK(st.st_mode)) {
                continue;
            }
            // st_rdev is the device that the node stands for; st_dev would be the file system
            // holding the node.
            dev = {::major(st.st_rdev), ::minor(st.st_rdev)};
        }
        // What still has major 0 here, such as proc or tmpfs, has no block device behind it.
        if (dev.major != 0) {
            mounts.push_back({dev, std::move(e)});
        }
    }
    return mounts;
}

std::vector<VolumeInfo> diskVolumes(const std::vector<DeviceNumber>& devices,
                                    const std::vector<Mounted>& mounts) {
    std::vector<VolumeInfo> volumes;
    for (const DeviceNumber& dev : devices) {
        // The first mount in table order wins, so a file system mounted in two places is listed
        // once. A device that is not mounted adds no volume.
        auto m = std::find_if(mounts.begin(), mounts.end(),
                              [&](const Mounted& x) { return x.dev == dev; });
        if (m == mounts.end()) {
            continue;
        }
        VolumeInfo v;
        v.DriveLetter = m->entry.mountPoint;
        v.FileSystem = m->entry.fileSystem;
        struct statvfs fs {};
        // f_blocks counts units of f_frsize: 1000 blocks of 4096 bytes make 4096000. This is the
        // size of the file system, not of its partition, and it stays 0 when the call fails.
        if (::statvfs(m->entry.mountPoint.c_str(), &fs) == 0) {
            v.SizeBytes = static_cast<std::uint64_t>(fs.f_blocks) * fs.f_frsize;
        }
        v.VolumeName = udevValue(udevData(dev), "ID_FS_LABEL");
        volumes.push_back(std::move(v));
    }
    return volumes;
}

// The sources are tried in turn until one gives text. The last is a binary page with a header, so
// it is read raw and parsed instead of trimmed.
std::string diskSerial(const std::string& base, const UdevProperties& udev) {
    std::string serial = udevValue(udev, "ID_SERIAL_SHORT");
    if (serial.empty()) {
        serial = readTrimmed(base + "device/serial");  // NVMe
    }
    if (serial.empty()) {
        serial = readTrimmed(base + "serial");  // virtio
    }
    if (serial.empty()) {
        if (std::optional<std::string> page = readFileLimited(base + "device/vpd_pg80", 4096)) {
            serial = serialFromVpdPage80(std::span<const std::uint8_t>(
                reinterpret_cast<const std::uint8_t*>(page->data()), page->size()));
        }
    }
    return serial;
}

// smartctl's report for one disk; nothing when it cannot open the disk, finds no SMART
// data or does not answer in time. `installed` turns false when the program cannot be
// started at all.
std::optional<SmartInfo> smartOf(const std::string& smartctl, const std::string& name,
                                 bool& installed) {
    platform::ProcessOptions options;
    options.stderrMode = platform::StderrMode::Discard;
    // A disk that hangs on its SMART command costs this disk's report, not the inventory.
    options.timeLimit = kSmartctlTimeLimit;
    // -n standby: a sleeping disk is not spun up for the inventory.
    const platform::ToolRun run = platform::runTool(
        smartctl, {"--json", "-H", "-A", "-c", "-n", "standby", "/dev/" + name}, options);
    if (!run.ok() && run.failure->code() != platform::kExitStatus) {
        // A timeout concerns this disk alone, so the next one is still asked. Any other failure
        // that reaches this point clears the flag for the remaining disks.
        if (run.failure->code() != platform::kTimeLimitPassed) {
            installed = false;
        }
        return std::nullopt;
    }
    // Bits 0 and 1 of the exit status: the command line or the device open failed (or
    // the disk sleeps). The higher bits describe the disk and still come with a report.
    if (run.output.exitCode < 0 || (run.output.exitCode & 0x03) != 0) {
        // A status of 2 stops here, while 8 has neither low bit set and its report is parsed.
        return std::nullopt;
    }
    return smartFromSmartctlJson(run.output.out);
}

}  // namespace

Result<StorageInfo> linuxStorageInfo(const LinuxStorageOptions& options) {
    std::vector<std::string> names;
    for (std::string& name : folderEntries("/sys/block")) {
        if (isListedBlockDevice(name, exists("/sys/block/" + name + "/device"))) {
            names.push_back(std::move(name));
        }
    }
    // Sorting has to come before the loop, because Index and the "Disk N" name follow from the
    // position in this list.
    std::sort(names.begin(), names.end(), naturalLess);
    // Read once, so that every disk is matched against the same view of the mounts.
    std::vector<Mounted> mounts = blockMounts();
    bool smartctlInstalled = options.smart;

    StorageInfo info;
    for (const std::string& name : names) {
        std::string base = "/sys/block/" + name + "/";
        std::optional<DeviceNumber> dev = deviceNumber(base + "dev");
        // Without a number, neither the udev record nor the mounts can be found. Index counts the
        // disks already stored, so a skipped name leaves no gap.
        if (!dev) {
            continue;
        }
        UdevProperties udev = udevData(*dev);
        std::string sysfsPath = realPath("/sys/block/" + name);
        std::string interfaceType = interfaceFromBus(udevValue(udev, "ID_BUS"), sysfsPath);
        bool nvme = interfaceType == "NVMe";
        std::optional<std::uint64_t> rotational = readUnsigned(base + "queue/rotational");

        DiskInfo disk;
        disk.Index = static_cast<std::uint32_t>(info.Disks.size());
        disk.DiskManagerName = diskManagerName(disk.Index);
        // A missing attribute is passed on as unknown; passing false would make the disk an SSD.
        disk.Type =
            linuxMediaType(nvme, rotational ? std::optional<bool>(*rotational != 0) : std::nullopt);
        PartitionTable table = partitionTable(
            name, static_cast<std::uint32_t>(
                      readUnsigned(base + "queue/logical_block_size").value_or(512)));
        disk.DiskType = table.dynamic ? "Dynamic" : "Basic";
        // Only the exact word "offline" counts. Other states, and disks without this attribute,
        // are shown as online.
        disk.Status = readTrimmed(base + "device/state") == "offline" ? "Offline" : "Online";
        disk.PartitionStyle = table.style;
        disk.SerialNumber = orNoValue(diskSerial(base, udev));
        // The sysfs vendor can be the "ATA" placeholder or a numeric id. makerName empties both,
        // which lets the udev vendor step in under the same filter.
        std::string maker = makerName(readTrimmed(base + "device/vendor"));
        if (maker.empty()) {
            maker = makerName(udevValue(udev, "ID_VENDOR"));
        }
        disk.Manufacturer = orNoValue(maker);
        disk.Model = readTrimmed(base + "device/model");
        if (disk.Model.empty()) {
            disk.Model = udevValue(udev, "ID_MODEL");
        }
        std::uint64_t sectors = readUnsigned(base + "size").value_or(0);
        // The kernel gives this size in 512-byte sectors whatever the logical block size, so the
        // shift by 9 multiplies by 512: 1953525168 sectors are 1000204886016 bytes. A count too
        // large for the shift gives 0 instead of wrapping.
        disk.CapacityBytes = sectors <= (UINT64_MAX >> 9) ? sectors << 9 : 0;
        disk.InterfaceType = interfaceType;
        std::array<std::uint32_t, 4> scsi{};
        std::string scsiDevice = realPath(base + "device");
        // A SCSI disk's device link ends in a folder such as 2:0:1:0. Other names do not parse and
        // leave four zeros. With an empty path, rfind gives npos, and adding 1 wraps to 0, so
        // substr stays in range.
        if (auto address = parseScsiAddress(scsiDevice.substr(scsiDevice.rfind('/') + 1))) {
            scsi = *address;
        }
        disk.InterfacePort = formatInterfacePort(interfaceType, scsi[0], scsi[1], scsi[2], scsi[3]);
        disk.Volumes = diskVolumes(diskDevices(base, name, *dev), mounts);
        if (smartctlInstalled) {
            disk.Smart = smartOf(options.smartctl, name, smartctlInstalled);
        }
        info.Disks.push_back(std::move(disk));
    }
    return info;
}

Result<StorageInfo> GetStorageInfo() {
    return linuxStorageInfo(LinuxStorageOptions{});
}

}  // namespace kv::sysinfo
