// The rules of the Linux storage inventory: disks among the block devices, udev data,
// interface and media type, SCSI addresses and serial pages, partition tables read from
// small disk images made here, the mount table and smartctl's JSON report.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/test_values.h"
#include "sysinfo/storage_linux_rules.h"

namespace kv::sysinfo {
namespace {

using test_values::kEmDash;

// Checks the Linux storage rules on literal inputs, so no real device, udev database or smartctl
// run is needed. Most tests pass a string or byte page straight to one parsing function and
// compare the decoded fields, with malformed input beside the valid. The partition tests go
// through DiskImage instead: its helpers write table fields into a zeroed buffer, and read() hands
// readPartitionTable a callback over that buffer. The bytes must be in place before read() is
// called, and every read() looks at the buffer afresh.
TEST(LinuxDisks, ListedDevicesUdevInterfaceAndMedia) {
    struct Listed {
        const char* name;
        bool hasDevice, listed;
    };
    // The loop, ram, zram and sr rows are refused although they have a device, so the name alone
    // can exclude an entry. The dm and md rows come without one.
    for (const Listed& c :
         {Listed{"sda", true, true}, Listed{"nvme0n1", true, true}, Listed{"vda", true, true},
          Listed{"loop0", true, false}, Listed{"ram0", true, false}, Listed{"zram0", true, false},
          Listed{"sr0", true, false}, Listed{"dm-0", false, false},
          Listed{"md127", false, false}}) {
        EXPECT_EQ(isListedBlockDevice(c.name, c.hasDevice), c.listed) << c.name;
    }

    // Four of the seven lines survive: the S: and G: lines are not properties, and "E:=x" has an
    // empty key.
    auto udev = parseUdevProperties(
        "S:disk/by-id/ata-X\nE:ID_BUS=ata\nE:ID_MODEL=Samsung_SSD_860\n"
        "E:ID_MODEL_ENC=Samsung\\x20SSD\\x20860\\x20\\x20\nE:ID_FS_LABEL=a=b\nE:=x\nG:tag\n");
    EXPECT_EQ(udev.size(), 4u);
    EXPECT_EQ(udev["ID_BUS"], "ata");
    // The line is split at its first '=', so a value may contain further ones.
    EXPECT_EQ(udev["ID_FS_LABEL"], "a=b");
    // The two escaped trailing blanks stay: the decoder translates and does not trim.
    EXPECT_EQ(decodeUdevEscapes(udev["ID_MODEL_ENC"]), "Samsung SSD 860  ");
    // Only a backslash, an x and two hex digits are decoded, here \x25 to '%'. The invalid \xZZ
    // and the cut-off \x2 pass through unchanged.
    EXPECT_EQ(decodeUdevEscapes("100\\x25 \\xZZ end\\x2"), "100% \\xZZ end\\x2");

    struct Bus {
        const char* udevBus;
        const char* path;
        const char* interfaceType;
    };
    // An empty udev bus leaves the decision to the sysfs path. USB and ATA paths also contain host
    // and target parts, so those two must be recognised before the general SCSI pattern, or the
    // USB row with the empty bus would come out as SCSI.
    const Bus buses[] = {
        {"ata", "", "IDE"},
        {"usb", "/sys/devices/pci0000:00/0000:00:14.0/usb2/2-1/host6/target6:0:0", "USB"},
        {"scsi", "", "SCSI"},
        {"nvme", "", "NVMe"},
        {"", "/sys/devices/pci0000:00/0000:00:1d.0/nvme/nvme0/nvme0n1", "NVMe"},
        {"", "/sys/devices/pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/host6/target6:0:0/6:0:0:0",
         "USB"},
        {"", "/sys/devices/pci0000:00/0000:00:17.0/ata1/host0/target0:0:0/0:0:0:0", "IDE"},
        {"", "/sys/devices/pci0000:00/0000:00:02.0/virtio1/block/vda", "VirtIO"},
        {"", "/sys/devices/platform/soc/mmc_host/mmc0/mmc0:0001/block/mmcblk0", "MMC"},
        {"", "/sys/devices/pci0000:00/0000:00:10.0/host2/target2:0:1/2:0:1:0", "SCSI"},
        {"", "/sys/devices/virtual/block/nbd0", "Unknown"},
        {"spi", "/sys/devices/platform/x", "Unknown"},
    };
    for (const Bus& b : buses) {
        EXPECT_EQ(interfaceFromBus(b.udevBus, b.path), b.interfaceType) << b.path;
    }

    // The first argument wins over the rotational flag: true with true is still an SSD. Without it
    // the flag decides, and a missing flag gives "Unknown" rather than a guess.
    EXPECT_EQ(linuxMediaType(true, true), "SSD");
    EXPECT_EQ(linuxMediaType(false, true), "HDD");
    EXPECT_EQ(linuxMediaType(false, false), "SSD");
    EXPECT_EQ(linuxMediaType(false, std::nullopt), "Unknown");

    EXPECT_EQ(parseScsiAddress("2:0:1:3"), (std::array<std::uint32_t, 4>{2, 0, 1, 3}));
    // Exactly four numeric fields are required; too few, too many, an empty or a non-numeric one
    // gives no address.
    for (const char* bad : {"virtio1", "0:0:0", "0:0:0:x", "1:2:3:4:5", ":0:0:0"}) {
        EXPECT_FALSE(parseScsiAddress(bad).has_value()) << bad;
    }
}

TEST(LinuxDisks, SerialFromVpdPage) {
    // A four-byte header: the page code is in byte 1 and the length in byte 3. 0x0C is 12, which
    // matches the payload below: two blanks, eight serial characters, one control character and
    // one blank.
    std::vector<std::uint8_t> page = {0x00, 0x80, 0x00, 0x0C};
    for (char c : std::string("  WD-WX11A\x01 ")) {
        page.push_back(static_cast<std::uint8_t>(c));
    }
    // Blanks and the control character around the serial are dropped.
    EXPECT_EQ(serialFromVpdPage80(page), "WD-WX11A");
    page[1] = 0x83;  // another page
    EXPECT_EQ(serialFromVpdPage80(page), "");
    // The right page code is restored first, so that the length is the only thing wrong in the
    // next check.
    page[1] = 0x80;
    // 0x40 announces 64 bytes where 12 follow; the result is empty, not a shortened serial.
    page[3] = 0x40;  // length past the end
    EXPECT_EQ(serialFromVpdPage80(page), "");
    // Three bytes do not even hold the header, so the length byte cannot be read.
    EXPECT_EQ(serialFromVpdPage80(std::span<const std::uint8_t>(page.data(), 3)), "");
}

// A disk image in memory, read through the same callback as a device.
class DiskImage {
  public:
    // A new image is all zeros, so it has no boot signature, partition entry or GPT header until a
    // test writes one.
    explicit DiskImage(std::size_t bytes, std::uint32_t blockSize = 512)
        : data(bytes, 0), blockSize(blockSize) {}

    // The callback captures this, so the image must outlive it.
    BlockRead reader() {
        return [this](std::uint64_t offset, std::span<std::uint8_t> out) {
            // The size is compared with what is left after the offset, because offset + size could
            // wrap around. The first condition keeps the subtraction from going below zero.
            if (offset > data.size() || out.size() > data.size() - offset) {
                return false;
            }
            std::memcpy(out.data(), data.data() + offset, out.size());
            return true;
        };
    }
    // Stores the value low byte first, as both tables do on disk: 128 becomes 80 00 00 00. The
    // index is not checked, so the caller must leave four bytes of room.
    void put32(std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            data[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
        }
    }
    void mbrEntry(int index, std::uint8_t boot, std::uint8_t type) {
        // The entries start at byte 446 and take 16 bytes each: index 2 is at 478, with its type
        // at 482. The image must have at least 512 bytes, because the signature is written too.
        std::size_t at = 446 + 16 * index;
        data[at] = boot;
        data[at + 4] = type;
        data[510] = 0x55;
        data[511] = 0xAA;
    }
    // A GPT header at block 1 with entries from block 2; `typeGuid` for entry 1.
    void gpt(std::uint32_t count, std::uint32_t entrySize, const std::uint8_t* typeGuid = nullptr) {
        // A GPT disk carries a protective MBR entry of type 0xEE. The style must still be read as
        // GPT and not as MBR.
        mbrEntry(0, 0, 0xEE);
        std::memcpy(&data[blockSize], "EFI PART", 8);
        // The 64-bit block number of the entry array, written as a low half of 2 and a high half
        // of 0.
        put32(blockSize + 72, 2);
        put32(blockSize + 76, 0);
        put32(blockSize + 80, count);
        put32(blockSize + 84, entrySize);
        // The type is written only if it fits the image. Widening to size_t keeps the sum from
        // wrapping for entry sizes such as 0xFFFFFFF8. Entry 0 stays zeroed, so the reader has to
        // go past an unused entry to find this one.
        if (typeGuid != nullptr && 2 * std::size_t{blockSize} + entrySize + 16 <= data.size()) {
            std::memcpy(&data[2 * blockSize + entrySize], typeGuid, 16);
        }
    }
    PartitionTable read() { return readPartitionTable(reader(), blockSize); }

    std::vector<std::uint8_t> data;
    std::uint32_t blockSize;
};

// gpt() copies these arrays unchanged into the image, so their bytes must stand in the order used
// on disk.
const std::uint8_t kLdmMetadata[16] = {0xAA, 0xC8, 0x08, 0x58, 0x8F, 0x7E, 0xE0, 0x42,
                                       0x85, 0xD2, 0xE1, 0xE9, 0x04, 0x34, 0xCF, 0xB3};
const std::uint8_t kLdmData[16] = {0xA0, 0x60, 0x9B, 0xAF, 0x31, 0x14, 0x62, 0x4F,
                                   0xBC, 0x68, 0x33, 0x11, 0x71, 0x4A, 0x69, 0xAD};
const std::uint8_t kBasicData[16] = {0xA2, 0xA0, 0xD0, 0xEB, 0xE5, 0xB9, 0x33, 0x44,
                                     0x87, 0xC0, 0x68, 0xB6, 0xB7, 0x26, 0x99, 0xC7};

TEST(PartitionTables, StylesAndDynamicDisks) {
    DiskImage blank(64 * 1024);
    EXPECT_EQ(blank.read().style, kEmDash);

    DiskImage mbr(64 * 1024);
    mbr.mbrEntry(0, 0x80, 0x07);
    mbr.mbrEntry(1, 0x00, 0x83);
    EXPECT_EQ(mbr.read().style, "MBR");
    EXPECT_FALSE(mbr.read().dynamic);
    // One entry of type 0x42 among ordinary ones is enough to make the disk dynamic.
    mbr.mbrEntry(2, 0x00, 0x42);
    EXPECT_TRUE(mbr.read().dynamic);

    // A file system on the whole disk: boot signature, but no partition entries.
    DiskImage fat(64 * 1024);
    fat.data[510] = 0x55;
    fat.data[511] = 0xAA;
    EXPECT_EQ(fat.read().style, kEmDash);
    // The type byte at 450 is now nonzero, but 0x33 is not a boot flag (0x00 or 0x80), so this
    // still does not count as an entry.
    fat.data[446] = 0x33;  // boot code where the first entry's flag would be
    fat.data[450] = 0x0C;
    EXPECT_EQ(fat.read().style, kEmDash);

    DiskImage gpt(64 * 1024);
    gpt.gpt(128, 128, kBasicData);
    EXPECT_EQ(gpt.read().style, "GPT");
    EXPECT_FALSE(gpt.read().dynamic);
    for (const std::uint8_t* ldm : {kLdmMetadata, kLdmData}) {
        DiskImage dynamicDisk(64 * 1024);
        dynamicDisk.gpt(128, 128, ldm);
        EXPECT_TRUE(dynamicDisk.read().dynamic);
    }

    // 4096-byte blocks: the header is at 4096.
    DiskImage large(128 * 1024, 4096);
    // Entries begin at 8192 and entry 1 at 8448; the array of 64 * 256 bytes ends at 24576, inside
    // the image.
    large.gpt(64, 256, kLdmData);
    EXPECT_EQ(large.read().style, "GPT");
    EXPECT_TRUE(large.read().dynamic);
}

TEST(PartitionTables, BadHeadersAndShortDisks) {
    // Counts and sizes from the header are checked before anything is read or allocated.
    struct Case {
        std::uint32_t count, entrySize;
    };
    // In the first four cases the dynamic type does lie where entry 1 would start, yet it must not
    // be reported. The header signature alone still makes the style GPT.
    for (const Case& c : {Case{0, 128}, Case{100000, 128}, Case{128, 64}, Case{128, 130},
                          Case{128, 1u << 20}, Case{0xFFFFFFFF, 0xFFFFFFF8}}) {
        DiskImage image(64 * 1024);
        image.gpt(c.count, c.entrySize, kLdmData);
        PartitionTable t = image.read();
        EXPECT_EQ(t.style, "GPT") << c.count << "/" << c.entrySize;
        EXPECT_FALSE(t.dynamic) << c.count << "/" << c.entrySize;
    }
    // Entries beyond the end of the disk.
    DiskImage cutEntries(2048);
    // Entry 1 at byte 1152 is inside the 2048 bytes, but the whole array would end at 1024 + 128 *
    // 128 = 17408. The array cannot be read in full, so the disk is not called dynamic.
    cutEntries.gpt(128, 128, kLdmData);
    EXPECT_EQ(cutEntries.read().style, "GPT");
    EXPECT_FALSE(cutEntries.read().dynamic);
    // A disk shorter than one sector, or than the header's block.
    EXPECT_EQ(DiskImage(100).read().style, kEmDash);
    // Reading block 1 fails here, which must not discard the MBR already found in block 0.
    DiskImage oneSector(512);
    oneSector.mbrEntry(0, 0x80, 0x07);
    EXPECT_EQ(oneSector.read().style, "MBR");
    // An implausible block size falls back to 512.
    DiskImage odd(64 * 1024);
    // The image is laid out in 512-byte blocks, so the header is found only if the 1000 passed
    // below is replaced.
    odd.gpt(4, 128);
    EXPECT_EQ(readPartitionTable(odd.reader(), 1000).style, "GPT");
}

TEST(MountInfo, ParsesLinesAndDecodesEscapes) {
    const char* text =
        "27 1 254:0 / / rw,relatime - ext4 /dev/vda rw\n"
        "45 27 254:0 /run/netns /run/netns rw shared:1 - ext4 /dev/vda rw\n"
        "50 27 8:17 / /media/My\\040Disk rw,nosuid shared:7 master:1 - vfat /dev/sdb1 rw\n"
        "60 27 0:45 / /home rw - btrfs /dev/nvme0n1p2 rw\n"
        "broken line\n"
        "61 27 x:1 / /x rw - ext4 /dev/x rw\n"
        "62 27 8:1 / /nofs rw -\n";
    // Three of the seven lines are dropped: one without the fields, one with a non-numeric major
    // number and one with nothing after the "-". The kept lines have zero, one or two optional
    // fields before the "-", so the file system has to be located from that separator and not by a
    // fixed position.
    std::vector<MountEntry> entries = parseMountInfo(text);
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].major, 254u);
    EXPECT_EQ(entries[0].minor, 0u);
    EXPECT_EQ(entries[0].mountPoint, "/");
    EXPECT_EQ(entries[0].fileSystem, "ext4");
    EXPECT_EQ(entries[0].source, "/dev/vda");
    // The root tells this mount of a subdirectory from the mount of the whole file system, which
    // has the same device number.
    EXPECT_EQ(entries[1].root, "/run/netns");
    // \040 is octal for 32, the blank.
    EXPECT_EQ(entries[2].mountPoint, "/media/My Disk");
    EXPECT_EQ(entries[2].fileSystem, "vfat");
    // Linux uses major 0 for mounts without a block device number of their own, so here only the
    // source names the partition.
    EXPECT_EQ(entries[3].major, 0u);
    EXPECT_EQ(entries[3].source, "/dev/nvme0n1p2");
}

TEST(SmartctlJson, FailurePredictionSelfTestAndCapability) {
    std::optional<SmartInfo> healthy = smartFromSmartctlJson(R"({
        "smart_status": {"passed": true},
        "ata_smart_data": {"self_test": {"status": {"value": 0, "string": "completed"}},
                           "capabilities": {"values": [113, 3]}},
        "ata_smart_attributes": {"table": [{"id": 5, "when_failed": ""}]}})");
    ASSERT_TRUE(healthy.has_value());
    EXPECT_TRUE(healthy->Available);
    EXPECT_FALSE(healthy->PredictFailure);
    // An attribute with an empty when_failed is no reason, so the verdict alone yields "Unknown".
    EXPECT_EQ(healthy->Reason, "Unknown");
    EXPECT_EQ(healthy->SelfTestStatus, "OK (no error or never run)");
    EXPECT_EQ(healthy->SmartCapability, "Supported");

    std::optional<SmartInfo> failing = smartFromSmartctlJson(R"({
        "smart_status": {"passed": false},
        "ata_smart_data": {"self_test": {"status": {"value": 249}},
                           "capabilities": {"values": [0, 0]}},
        "ata_smart_attributes": {"table": [{"id": 9, "when_failed": "past"},
                                            {"id": 197, "when_failed": "now"}]}})");
    ASSERT_TRUE(failing.has_value());
    EXPECT_TRUE(failing->PredictFailure);
    // Attribute 9 failed only in the past; the one failing now is named, though it comes later in
    // the table.
    EXPECT_EQ(failing->Reason, "197");
    // The status is in the upper four bits: 249 = 15 * 16 + 9.
    EXPECT_EQ(failing->SelfTestStatus, "In progress");  // status 15, 90 % remaining
    EXPECT_EQ(failing->SmartCapability, "Not supported");

    // NVMe: a health verdict, no ATA data.
    std::optional<SmartInfo> nvme =
        smartFromSmartctlJson(R"({"smart_status": {"passed": true, "nvme": {"value": 0}}})");
    ASSERT_TRUE(nvme.has_value());
    // A verdict is enough for "Unknown" here, while the two fields taken from ATA data stay empty.
    EXPECT_EQ(nvme->Reason, "Unknown");
    EXPECT_EQ(nvme->SelfTestStatus, "");
    EXPECT_EQ(nvme->SmartCapability, "");

    // ATA data without a verdict: no reason.
    std::optional<SmartInfo> ataOnly =
        smartFromSmartctlJson(R"({"ata_smart_data": {"self_test": {"status": {"value": 113}}}})");
    ASSERT_TRUE(ataOnly.has_value());
    EXPECT_FALSE(ataOnly->PredictFailure);
    EXPECT_EQ(ataOnly->Reason, "");
    // 113 = 7 * 16 + 1, so the self-test status is 7.
    EXPECT_EQ(ataOnly->SelfTestStatus, "Read test failed");

    // A result needs either a boolean verdict or an ATA data object. The last two inputs have the
    // right keys with values of the wrong kind.
    for (const char* none : {"", "not json", "[]", R"({"smartctl": {"exit_status": 2}})",
                             R"({"smart_status": {"passed": "yes"}})",
                             R"({"smart_status": 1, "ata_smart_data": []})"}) {
        EXPECT_FALSE(smartFromSmartctlJson(none).has_value()) << none;
    }
    // Values of the wrong kind are ignored, not trusted.
    std::optional<SmartInfo> odd = smartFromSmartctlJson(R"({
        "smart_status": {"passed": false},
        "ata_smart_data": {"self_test": {"status": {"value": -1}}, "capabilities": {"values": 3}},
        "ata_smart_attributes": {"table": [{"id": "x", "when_failed": "now"}, 7]}})");
    ASSERT_TRUE(odd.has_value());
    EXPECT_EQ(odd->Reason, "Unknown");
    // The ATA object exists, so its unusable members read as status 0 and no capability, instead
    // of the empty strings given when the object is absent.
    EXPECT_EQ(odd->SelfTestStatus, "OK (no error or never run)");
    EXPECT_EQ(odd->SmartCapability, "Not supported");
}

}  // namespace
}  // namespace kv::sysinfo
