// The storage rules and the WMI joins over hand-made rows: media type by serial, size
// and position, NVMe by bus type, dynamic disks, partition styles, volumes through the
// partition links, SMART by instance name, and the failing queries.

#include <gtest/gtest.h>

#include <string>

#include "support/test_values.h"
#include "sysinfo/fake_wmi.h"
#include "sysinfo/storage.h"

namespace kv::sysinfo {
namespace {

using testing::FakeWmi;
using testing::num;
using testing::u64;
using testing::WmiObject;
using testing::WmiValue;

using test_values::kEmDash;

// Runs the storage join on canned WMI rows and compares the resulting disks field by field. Small
// builders make one row each, typicalMachine() registers them with a FakeWmi under fragments of
// the query text, and storageInfoFromWmi() asks for them through source(). The fake also records
// each query with its namespace in asked, which lets the tests check order and early exits. fail()
// makes matching queries fail and takes precedence over rows registered before, so a test can
// start from the typical machine and break one source. The helper functions are checked on their
// own first.
WmiValue text(std::string s) {
    return WmiValue(std::move(s));
}

TEST(StorageHelpers, Tables) {
    // Outer blanks go, inner runs of blanks and tabs shrink to one blank, and letters become upper
    // case, so differently padded copies of one serial compare equal.
    EXPECT_EQ(normalizeSerial("  ab  12\tcd "), "AB 12 CD");
    EXPECT_EQ(normalizeSerial("   "), "");
    EXPECT_EQ(normalizeInstanceName(" scsi\\disk&ven_nvme\\5&1 "), "SCSI\\DISK&VEN_NVME\\5&1");

    struct Media {
        std::uint16_t media;
        std::uint32_t spindle;
        std::uint16_t bus;
        const char* text;
    };
    // Media codes 3 and 4 decide at once, even against a spindle speed of 7200. With code 0 a
    // nonzero speed means HDD, and only then does bus type 17 mean SSD: 0/5400/17 is an HDD,
    // 0/0/17 an SSD.
    for (const Media& m :
         {Media{3, 0, 17, "HDD"}, Media{4, 7200, 11, "SSD"}, Media{0, 5400, 17, "HDD"},
          Media{0, 0, 17, "SSD"}, Media{0, 0, 11, "Unknown"}, Media{5, 0, 0, "Unknown"}}) {
        EXPECT_EQ(resolveMediaType(m.media, m.spindle, m.bus), m.text)
            << m.media << "/" << m.spindle << "/" << m.bus;
    }

    // The result is the quoted text after the property name, with its comma and '#' intact. The
    // name is matched without regard to case, as the DeviceId row shows, but another property such
    // as Name gives nothing.
    EXPECT_EQ(extractDeviceIDFromPath(
                  "\\\\PC\\root\\cimv2:Win32_DiskPartition.DeviceID=\"Disk #0, Partition #2\""),
              "Disk #0, Partition #2");
    EXPECT_EQ(extractDeviceIDFromPath("\\\\PC\\root\\cimv2:Win32_LogicalDisk.DeviceId=\"C:\""),
              "C:");
    EXPECT_EQ(extractDeviceIDFromPath("Win32_LogicalDisk.DeviceID=\"\""), "");
    EXPECT_EQ(extractDeviceIDFromPath("Win32_LogicalDisk.Name=\"C:\""), "");

    // Only 0 and 255 have a text among these; 7 comes back as its number.
    EXPECT_EQ(failureReasonToString(0), "Unknown");
    EXPECT_EQ(failureReasonToString(255), "Test - Not a failure");
    EXPECT_EQ(failureReasonToString(7), "7");

    const char* selfTests[] = {"OK (no error or never run)", "Aborted by host",
                               "Interrupted by host",        "Fatal/unknown error",
                               "Failed (element unknown)",   "Electrical test failed",
                               "Servo/seek test failed",     "Read test failed"};
    // The function takes the bare status code, 0 to 7 or 15. It does not split a combined byte, so
    // 249 below is returned as a number and not as "In progress".
    for (std::uint32_t v = 0; v < 8; ++v) {
        EXPECT_EQ(selfTestStatusToString(v), selfTests[v]);
    }
    EXPECT_EQ(selfTestStatusToString(15), "In progress");
    EXPECT_EQ(selfTestStatusToString(8), "8");
    EXPECT_EQ(selfTestStatusToString(249), "249");

    struct Port {
        const char* type;
        std::uint32_t port, bus, target, lun;
        std::string text;
    };
    // The type is compared without regard to case. NVMe and SCSI show all four numbers, IDE, USB
    // and 1394 only the port, "Unknown" a dash, and other types bus and port. The arguments come
    // port first while the text starts with the bus: port 1, bus 0 reads "Bus 0, Port 1".
    const Port ports[] = {
        {"nvme", 1, 0, 2, 3, "Bus 0, Port 1, Target 2, LUN 3"},
        {"SCSI", 0, 0, 0, 0, "Bus 0, Port 0, Target 0, LUN 0"},
        {"IDE", 3, 1, 1, 1, "Port 3"},
        {"usb", 0, 0, 0, 0, "Port 0"},
        {"1394", 2, 0, 0, 0, "Port 2"},
        {"Unknown", 0, 0, 5, 5, kEmDash},
        {"HDC", 1, 2, 0, 0, "Bus 2, Port 1"},
        {"", 0, 4, 0, 0, "Bus 4, Port 0"},
    };
    for (const Port& p : ports) {
        EXPECT_EQ(formatInterfacePort(p.type, p.port, p.bus, p.target, p.lun), p.text) << p.type;
    }
}

// Port 1, bus 0 and LUN 0 are fixed and the target equals the index, which gives the InterfacePort
// texts expected below. With the default empty pnp the drive has nothing to match a SMART row
// with.
WmiObject drive(std::uint64_t index, std::string serial, std::string interfaceType,
                std::uint64_t size, std::string model, std::string pnp = "") {
    return {{"Index", num(index)},
            {"DeviceID", text("\\\\.\\PHYSICALDRIVE" + std::to_string(index))},
            {"PNPDeviceID", text(std::move(pnp))},
            {"SerialNumber", text(std::move(serial))},
            {"InterfaceType", text(std::move(interfaceType))},
            {"Size", u64(size)},
            {"Model", text(std::move(model))},
            {"Manufacturer", text("(Standard disk drives)")},
            {"SCSIBus", num(0)},
            {"SCSIPort", num(1)},
            {"SCSITargetId", num(index)},
            {"SCSILogicalUnit", num(0)}};
}

// DeviceID is "0" in every row, so a row can be tied to a drive only by serial, size or position
// in the list.
WmiObject physical(std::uint64_t media, std::uint64_t bus, std::uint64_t size, std::string serial,
                   std::uint64_t spindle = 0) {
    return {{"DeviceID", text("0")},        {"MediaType", num(media)},
            {"BusType", num(bus)},          {"Size", u64(size)},
            {"SerialNumber", text(serial)}, {"SpindleSpeed", num(spindle)}};
}

// The DeviceID built here must be spelled exactly as in link(), because the join from partition to
// volume compares the two texts.
WmiObject partition(std::uint64_t disk, int number, std::string type, std::uint64_t size = 1) {
    return {{"DiskIndex", num(disk)},
            {"DeviceID",
             text("Disk #" + std::to_string(disk) + ", Partition #" + std::to_string(number))},
            {"Size", u64(size)},
            {"Type", text(std::move(type))}};
}

// Antecedent is the path of the partition and Dependent that of the volume; the join needs the
// quoted part of each.
WmiObject link(std::uint64_t disk, int number, std::string letter) {
    return {
        {"Antecedent",
         text("\\\\PC\\ROOT\\CIMV2:Win32_DiskPartition.DeviceID=\"Disk #" + std::to_string(disk) +
              ", Partition #" + std::to_string(number) + "\"")},
        {"Dependent", text("\\\\PC\\ROOT\\CIMV2:Win32_LogicalDisk.DeviceID=\"" + letter + "\"")}};
}

WmiObject logical(std::string letter, std::string fs, std::uint64_t size, std::string label) {
    return {{"DeviceID", text(std::move(letter))},
            {"FileSystem", text(std::move(fs))},
            {"Size", u64(size)},
            {"VolumeName", text(std::move(label))}};
}

// In the expected results style 1 is MBR and 2 is GPT, while 0 and 3 both show a dash.
WmiObject msftDisk(std::uint64_t number, std::uint64_t style, bool offline) {
    return {{"Number", num(number)},
            {"PartitionStyle", num(style)},
            {"IsOffline", WmiValue(offline)},
            {"Size", u64(1)}};
}

// A machine with an NVMe system disk reported as SCSI, two data disks of equal size,
// a dynamic disk, a raw disk and a USB stick.
FakeWmi typicalMachine() {
    FakeWmi wmi;
    // Drive 0 has a padded serial with doubled blanks in lower case, and drive 3 has neither
    // serial nor interface type.
    wmi.answer("FROM Win32_DiskDrive",
               {drive(0, "  e823_8fa6 bf53  0001 ", "SCSI", 512110190592, "Samsung 980",
                      "SCSI\\DISK&VEN_NVME&PROD_SAMSUNG\\5&1"),
                drive(1, "WD-111", "IDE", 2000398934016, "WDC WD20EZRZ", "IDE\\DISK\\WD111"),
                drive(2, "WD-222", "IDE", 2000398934016, "WDC WD20EZRZ"),
                drive(3, "", "", 256060514304, "Generic HDD"),
                drive(4, "STICK", "USB", 31914983424, "SanDisk Ultra")});
    // The instance name differs from drive 1's PNPDeviceID in case and by the "_0" suffix, so a
    // plain comparison would miss it.
    wmi.answer("FROM MSStorageDriver_FailurePredictStatus",
               {{{"InstanceName", text("ide\\disk\\wd111_0")},
                 {"PredictFailure", WmiValue(true)},
                 {"Reason", num(5)}}});
    wmi.answer("FROM MSStorageDriver_ATAPISmartData",
               {{{"InstanceName", text("IDE\\DISK\\WD111_0")},
                 {"SmartCapability", num(3)},
                 {"SelfTestStatus", num(15)}},
                {{"InstanceName", text("SCSI\\DISK&VEN_NVME&PROD_SAMSUNG\\5&1")},
                 {"SmartCapability", num(0)},
                 {"SelfTestStatus", num(0)}}});
    // The row for WD-222 stands before the one for WD-111, the reverse of the drive order.
    // Matching drive 1 by size or by position would therefore give HDD, and only the serial leads
    // to its SSD row.
    wmi.answer("FROM MSFT_PhysicalDisk",
               {physical(4, 17, 512110190592, "E823_8FA6 BF53 0001"),
                physical(3, 11, 2000398934016, "wd-222", 5400),  // first of that size
                physical(4, 11, 2000398934016, "WD-111"), physical(0, 11, 256060514304, "")});
    // Drive 3 has no partition, and the type "Logical Disk Manager" is what marks drive 1 as
    // dynamic.
    wmi.answer("FROM Win32_DiskPartition",
               {partition(0, 0, "GPT: System"), partition(0, 1, "GPT: Basic Data"),
                partition(0, 2, "GPT: Basic Data"), partition(1, 0, "Logical Disk Manager"),
                partition(2, 0, "Installable File System"), partition(4, 0, "FAT32")});
    wmi.answer("FROM MSFT_Disk", {msftDisk(0, 2, false), msftDisk(1, 1, false),
                                  msftDisk(2, 0, true), msftDisk(3, 3, false)});
    // WHERE has to be part of the fragment: without it the text would also occur in the query for
    // Win32_LogicalDiskToPartition.
    wmi.answer("FROM Win32_LogicalDisk WHERE", {logical("D:", " NTFS ", 300000000000, " Data "),
                                                logical("C:", "NTFS", 200000000000, ""),
                                                logical("E:", "NTFS", 2000000000000, "Backup")});
    // D: is linked before C:, so volumes in partition order cannot come from the row order. F: has
    // a link but no logical disk row.
    wmi.answer("FROM Win32_LogicalDiskToPartition",
               {link(0, 2, "D:"), link(0, 1, "C:"), link(2, 0, "E:"), link(4, 0, "F:")});
    return wmi;
}

TEST(StorageInfoFromWmi, JoinsTheEightSources) {
    FakeWmi wmi = typicalMachine();
    Result<StorageInfo> info = storageInfoFromWmi(wmi.source());
    ASSERT_TRUE(info.ok()) << info.error().text();
    ASSERT_EQ(info->Disks.size(), 5u);

    const DiskInfo& nvme = info->Disks[0];
    EXPECT_EQ(nvme.DiskManagerName, "Disk 0");
    EXPECT_EQ(nvme.Type, "SSD");  // by serial: doubled blanks and case differ
    // The drive row says SCSI; bus type 17 of the matching physical disk replaces it.
    EXPECT_EQ(nvme.InterfaceType, "NVMe");
    EXPECT_EQ(nvme.InterfacePort, "Bus 0, Port 1, Target 0, LUN 0");
    EXPECT_EQ(nvme.PartitionStyle, "GPT");
    EXPECT_EQ(nvme.Status, "Online");
    EXPECT_EQ(nvme.DiskType, "Basic");
    // The serial shown is only trimmed. Case and the doubled blank stay, unlike in the form used
    // for matching.
    EXPECT_EQ(nvme.SerialNumber, "e823_8fa6 bf53  0001");
    EXPECT_EQ(nvme.Manufacturer, "(Standard disk drives)");
    EXPECT_EQ(nvme.CapacityBytes, 512110190592u);
    ASSERT_EQ(nvme.Volumes.size(), 2u);  // in partition order, the system partition has none
    EXPECT_EQ(nvme.Volumes[0].DriveLetter, "C:");
    EXPECT_EQ(nvme.Volumes[1].DriveLetter, "D:");
    EXPECT_EQ(nvme.Volumes[1].FileSystem, "NTFS");
    EXPECT_EQ(nvme.Volumes[1].VolumeName, "Data");
    EXPECT_EQ(nvme.Volumes[1].SizeBytes, 300000000000u);
    ASSERT_TRUE(nvme.Smart.has_value());  // found in the ATA table only
    EXPECT_TRUE(nvme.Smart->Available);
    EXPECT_FALSE(nvme.Smart->PredictFailure);
    // Without a row in the failure table the reason is empty, not "Unknown".
    EXPECT_EQ(nvme.Smart->Reason, "");
    EXPECT_EQ(nvme.Smart->SelfTestStatus, "OK (no error or never run)");
    EXPECT_EQ(nvme.Smart->SmartCapability, "Not supported");

    // Two disks of one size: the serial tells them apart.
    const DiskInfo& first = info->Disks[1];
    const DiskInfo& second = info->Disks[2];
    EXPECT_EQ(first.Type, "SSD");
    EXPECT_EQ(second.Type, "HDD");
    EXPECT_EQ(first.InterfaceType, "IDE");
    EXPECT_EQ(first.InterfacePort, "Port 1");
    EXPECT_EQ(first.DiskType, "Dynamic");
    EXPECT_EQ(first.PartitionStyle, "MBR");
    ASSERT_TRUE(first.Smart.has_value());  // matched with the "_0" suffix
    EXPECT_TRUE(first.Smart->PredictFailure);
    // Prediction and reason come from the failure table, the next two fields from the ATA table;
    // both rows are joined to this disk by instance name.
    EXPECT_EQ(first.Smart->Reason, "5");
    EXPECT_EQ(first.Smart->SelfTestStatus, "In progress");
    EXPECT_EQ(first.Smart->SmartCapability, "Supported");
    EXPECT_EQ(second.Status, "Offline");
    EXPECT_EQ(second.PartitionStyle, kEmDash);  // raw disk
    EXPECT_FALSE(second.Smart.has_value());
    ASSERT_EQ(second.Volumes.size(), 1u);
    EXPECT_EQ(second.Volumes[0].DriveLetter, "E:");

    // No serial, an unknown media type by size and position: the model decides.
    const DiskInfo& noSerial = info->Disks[3];
    EXPECT_EQ(noSerial.Type, "HDD");
    EXPECT_EQ(noSerial.SerialNumber, kEmDash);
    EXPECT_EQ(noSerial.InterfaceType, "Unknown");
    // The port text is made from the empty type in the row, not from the "Unknown" shown: for
    // "Unknown" it would be a dash.
    EXPECT_EQ(noSerial.InterfacePort, "Bus 0, Port 1");
    EXPECT_EQ(noSerial.PartitionStyle, kEmDash);  // style code 3 is neither MBR nor GPT

    // The USB stick: no fixed drive, so no volumes; not in MSFT_Disk.
    const DiskInfo& stick = info->Disks[4];
    EXPECT_TRUE(stick.Volumes.empty());
    // No physical row matches by serial or size, there is none at position 4, and neither the
    // model nor the USB interface gives a hint.
    EXPECT_EQ(stick.Type, "Unknown");
    // Online is the default for a disk without an MSFT_Disk row.
    EXPECT_EQ(stick.Status, "Online");
    EXPECT_EQ(stick.PartitionStyle, kEmDash);
    EXPECT_EQ(stick.InterfacePort, "Port 1");

    // The order matters as well as the namespaces, because the query counts in FailingQueries
    // follow from it. An empty namespace stands for the default one.
    const std::pair<const char*, const char*> expected[] = {
        {"FROM Win32_DiskDrive", ""},
        {"FROM MSStorageDriver_FailurePredictStatus", "ROOT\\WMI"},
        {"FROM MSStorageDriver_ATAPISmartData", "ROOT\\WMI"},
        {"FROM MSFT_PhysicalDisk", "ROOT\\Microsoft\\Windows\\Storage"},
        {"FROM Win32_DiskPartition", ""},
        {"FROM MSFT_Disk", "ROOT\\Microsoft\\Windows\\Storage"},
        {"FROM Win32_LogicalDisk WHERE DriveType=3", ""},
        {"FROM Win32_LogicalDiskToPartition", ""},
    };
    // Asserted, not just expected, because the loop indexes the expected table by the number of
    // queries asked.
    ASSERT_EQ(wmi.asked.size(), std::size(expected));
    for (std::size_t i = 0; i < wmi.asked.size(); ++i) {
        EXPECT_NE(wmi.asked[i].first.find(expected[i].first), std::string::npos) << i;
        EXPECT_EQ(wmi.asked[i].second, expected[i].second) << i;
    }
    // The full column list is fixed here; a change to the columns read from Win32_DiskDrive has to
    // be made in this text too.
    EXPECT_EQ(wmi.asked[0].first,
              "SELECT Index, DeviceID, PNPDeviceID, SerialNumber, InterfaceType, Size, Model, "
              "Manufacturer, SCSIBus, SCSIPort, SCSITargetId, SCSILogicalUnit FROM "
              "Win32_DiskDrive");
}

TEST(StorageInfoFromWmi, MediaTypeFallbacks) {
    struct Case {
        const char* model;
        const char* interfaceType;
        std::vector<WmiObject> physical;
        const char* type;
        const char* interfaceShown;
    };
    // The drive has size 1000 and serial "SER". A row of size 999 matches by neither, so that case
    // stays Unknown. Without physical rows the model text is searched, then an NVMe interface
    // counts as SSD. A hint in the model changes the type only: "Fast NVMe drive" still shows
    // SCSI.
    const Case cases[] = {
        {"Disk", "SCSI", {physical(4, 11, 1000, "OTHER")}, "SSD", "SCSI"},  // by size
        {"Disk", "SCSI", {physical(0, 11, 999, "OTHER")}, "Unknown", "SCSI"},
        {"Fast NVMe drive", "SCSI", {}, "SSD", "SCSI"},
        {"Portable SSD T7", "USB", {}, "SSD", "USB"},
        {"Seagate HDD", "IDE", {}, "HDD", "IDE"},
        {"Disk", "nvme", {}, "SSD", "nvme"},
        {"Disk", "SCSI", {physical(0, 17, 1000, "")}, "SSD", "NVMe"},  // bus type by size
    };
    for (const Case& c : cases) {
        FakeWmi wmi;
        // The other queries get no answer registered, and the call must still succeed.
        wmi.answer("FROM Win32_DiskDrive", {drive(0, "SER", c.interfaceType, 1000, c.model)});
        wmi.answer("FROM MSFT_PhysicalDisk", c.physical);
        Result<StorageInfo> info = storageInfoFromWmi(wmi.source());
        ASSERT_TRUE(info.ok());
        // The pointer difference is the index of the case.
        EXPECT_EQ(info->Disks[0].Type, c.type) << "case " << (&c - cases);
        EXPECT_EQ(info->Disks[0].InterfaceType, c.interfaceShown) << "case " << (&c - cases);
    }
}

TEST(StorageInfoFromWmi, MediaTypeByPosition) {
    // The size table holds the first row of a size (unknown media); the row at the
    // disk's own position has the same size and a known media type.
    FakeWmi wmi;
    wmi.answer("FROM Win32_DiskDrive",
               {drive(0, "A", "SCSI", 5, "Disk"), drive(1, "B", "SCSI", 1000, "Disk"),
                drive(2, "C", "SCSI", 1000, "Disk")});
    wmi.answer("FROM MSFT_PhysicalDisk",
               {physical(0, 11, 1000, "X"), physical(3, 11, 1000, "Y"), physical(4, 11, 7, "Z")});
    Result<StorageInfo> info = storageInfoFromWmi(wmi.source());
    ASSERT_TRUE(info.ok());
    // The row at position 0 has size 1000 while the disk has size 5, so position alone is not
    // accepted.
    EXPECT_EQ(info->Disks[0].Type, "Unknown");
    // By size the disk gets row 0 with unknown media; the row at its own position 1 has the same
    // size and media code 3.
    EXPECT_EQ(info->Disks[1].Type, "HDD");
    // Row 1 would fit by size and has a known type, but it is not consulted: by size only the
    // first row counts.
    EXPECT_EQ(info->Disks[2].Type, "Unknown");  // row 2 has another size
}

TEST(StorageInfoFromWmi, FailingQueries) {
    struct Case {
        const char* failing;
        std::string error;  // empty: the call succeeds
        std::size_t queries;
    };
    // A failing drive, partition, volume or link query ends the call, so the count is its place in
    // the query order: partitions are fifth, hence 5. The SMART and Storage queries are optional,
    // and all eight are asked. The last two fragments are prefixes that make two queries fail
    // each.
    const Case cases[] = {
        {"FROM Win32_DiskDrive", "Win32_DiskDrive: access denied", 1},
        {"FROM Win32_DiskPartition", "Win32_DiskPartition: access denied", 5},
        {"FROM Win32_LogicalDisk WHERE", "Win32_LogicalDisk: access denied", 7},
        {"FROM Win32_LogicalDiskToPartition", "Win32_LogicalDiskToPartition: access denied", 8},
        {"FROM MSStorageDriver_", "", 8},
        {"FROM MSFT_", "", 8},
    };
    for (const Case& c : cases) {
        FakeWmi wmi = typicalMachine();
        wmi.fail(c.failing, "access denied");
        Result<StorageInfo> info = storageInfoFromWmi(wmi.source());
        EXPECT_EQ(wmi.asked.size(), c.queries) << c.failing;
        if (!c.error.empty()) {
            ASSERT_FALSE(info.ok()) << c.failing;
            EXPECT_EQ(info.error().text(), c.error);
            // The outer text names the class, and the original message remains reachable as the
            // cause.
            EXPECT_EQ(info.error().cause()->text(), "access denied");
            // A failed result holds no disks, so the checks below must be skipped.
            continue;
        }
        ASSERT_TRUE(info.ok()) << c.failing;
        ASSERT_EQ(info->Disks.size(), 5u);
        EXPECT_EQ(info->Disks[0].Volumes.size(), 2u) << c.failing;
    }
    // Without ROOT\WMI: no disk has SMART, the rest is complete.
    FakeWmi noSmart = typicalMachine();
    noSmart.fail("FROM MSStorageDriver_", "access denied");
    Result<StorageInfo> info = storageInfoFromWmi(noSmart.source());
    ASSERT_TRUE(info.ok());
    for (const DiskInfo& d : info->Disks) {
        EXPECT_FALSE(d.Smart.has_value()) << d.DiskManagerName;
    }
    // The media type comes from the Storage namespace and does not depend on the SMART tables.
    EXPECT_EQ(info->Disks[1].Type, "SSD");
    // Without the Storage namespace: fallbacks for media, style and state.
    FakeWmi noStorage = typicalMachine();
    noStorage.fail("FROM MSFT_", "invalid namespace");
    info = storageInfoFromWmi(noStorage.source());
    ASSERT_TRUE(info.ok());
    // "Samsung 980" contains none of the model hints, so the disk that was an SSD by serial is now
    // unknown.
    EXPECT_EQ(info->Disks[0].Type, "Unknown");  // no hint in the model, a SCSI interface
    // The correction to NVMe needs the bus type from MSFT_PhysicalDisk, so the reported value
    // stays.
    EXPECT_EQ(info->Disks[0].InterfaceType, "SCSI");
    // This disk is offline in typicalMachine(); without MSFT_Disk the default applies.
    EXPECT_EQ(info->Disks[2].Status, "Online");
    EXPECT_EQ(info->Disks[2].PartitionStyle, kEmDash);
}

}  // namespace
}  // namespace kv::sysinfo
