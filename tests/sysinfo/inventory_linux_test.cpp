// The Linux inventories of this machine against what the system's own tools say:
// lscpu for the processor, lsblk for the disks, their sizes, models and mounted file
// systems; the memory inventory against the SMBIOS tables' readability.

#include <gtest/gtest.h>
#include <unistd.h>

#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "common/text.h"
#include "platform/process.h"
#include "support/files.h"
#include "support/standin.h"
#include "sysinfo/cpu.h"
#include "sysinfo/memory.h"
#include "sysinfo/storage.h"
#include "sysinfo/storage_linux.h"

namespace kv::sysinfo {
namespace {

std::optional<nlohmann::json> toolJson(const std::string& program,
                                       const std::vector<std::string>& args) {
    Result<platform::ProcessOutput> run = platform::runProcess(program, args);
    if (!run.ok() || run->exitCode != 0) {
        return std::nullopt;
    }
    // With exceptions turned off by the false argument, bad output gives a discarded value, which
    // the next check catches.
    nlohmann::json j = nlohmann::json::parse(run->out, nullptr, false);
    if (j.is_discarded()) {
        return std::nullopt;
    }
    return j;
}

// lscpu -J: "field"/"data" pairs, nested under "children" in newer versions.
void flattenLscpu(const nlohmann::json& entries, std::map<std::string, std::string>& out) {
    for (const nlohmann::json& e : entries) {
        // get<std::string> throws on a null or a number, so an entry without text on both sides is
        // passed over; its children are still visited below.
        if (e.contains("field") && e["field"].is_string() && e.contains("data") &&
            e["data"].is_string()) {
            out[e["field"].get<std::string>()] = e["data"].get<std::string>();
        }
        // Nested entries go into the same map, so the depth at which a version of lscpu puts a
        // field does not matter. Keys keep lscpu's trailing colon, as in "Model name:".
        if (e.contains("children")) {
            flattenLscpu(e["children"], out);
        }
    }
}

TEST(LinuxInventory, ProcessorAgreesWithLscpu) {
    std::optional<nlohmann::json> lscpu = toolJson("lscpu", {"-J"});
    if (!lscpu) {
        GTEST_SKIP() << "lscpu not available";
    }
    std::map<std::string, std::string> facts;
    flattenLscpu((*lscpu)["lscpu"], facts);
    Result<CPUInfo> cpu = GetCPUInfo();
    ASSERT_TRUE(cpu.ok()) << cpu.error().text();
    EXPECT_EQ(cpu->Name, facts["Model name:"]);
    EXPECT_EQ(cpu->Manufacturer, facts["Vendor ID:"]);
    EXPECT_EQ(std::to_string(cpu->NumberOfCores), facts["Core(s) per socket:"]);
    int online = std::stoi(facts["CPU(s):"]);
    int sockets = std::stoi(facts["Socket(s):"]);
    // The logical count is compared only when the online CPUs form one unbroken range from 0, such
    // as "0-7" for 8 of them. A list with gaps skips the check. A single CPU is written "0", not
    // "0-0".
    if (facts["On-line CPU(s) list:"] == "0-" + std::to_string(online - 1) ||
        (online == 1 && facts["On-line CPU(s) list:"] == "0")) {
        // The inventory counts per socket: 16 online CPUs in 2 sockets must give 8.
        EXPECT_EQ(static_cast<int>(cpu->NumberOfLogicalProcessors), online / sockets);
    }
    EXPECT_EQ(cpu->Multithreading, std::stoi(facts["Thread(s) per core:"]) > 1);
    if (facts.contains("CPU max MHz:")) {
        EXPECT_GT(cpu->MaxClockSpeedMHz, 0u);
    }
    EXPECT_GT(cpu->CurrentClockSpeedMHz, 0u);
    bool flagged = false;
    // Flags are compared as whole words, so a longer flag that merely contains "vmx" does not
    // count. "hypervisor" counts too: a virtual machine whose CPU shows neither vmx nor svm is
    // still expected to report virtualization.
    for (std::string_view flag : splitAll(facts["Flags:"], " ")) {
        flagged = flagged || flag == "vmx" || flag == "svm" || flag == "hypervisor";
    }
    EXPECT_EQ(cpu->VirtualizationEnabled, flagged);
}

TEST(LinuxInventory, DisksAgreeWithLsblk) {
    // -b asks for sizes in plain bytes, which allows an exact comparison with CapacityBytes.
    std::optional<nlohmann::json> lsblk =
        toolJson("lsblk", {"-J", "-b", "-o", "NAME,SIZE,MODEL,TYPE,FSTYPE,MOUNTPOINT"});
    if (!lsblk) {
        GTEST_SKIP() << "lsblk not available";
    }
    struct Expected {
        std::uint64_t size = 0;
        std::string model;
        std::map<std::string, std::string> mounts;  // mount point -> file system
    };
    std::map<std::string, Expected> disks;
    for (const nlohmann::json& d : (*lsblk)["blockdevices"]) {
        std::string name = d["name"].get<std::string>();
        // The names are checked as well as the type, because zram and ram devices can be listed as
        // "disk" although they are held in memory.
        if (d["type"] != "disk" || name.starts_with("loop") || name.starts_with("zram") ||
            name.starts_with("ram")) {
            continue;
        }
        Expected e;
        // lsblk writes the size as a JSON number or as a string of digits, depending on its
        // version.
        e.size = d["size"].is_number() ? d["size"].get<std::uint64_t>()
                                       : std::stoull(d["size"].get<std::string>());
        e.model = d["model"].is_string() ? std::string(trimSpace(d["model"].get<std::string>()))
                                         : std::string();
        // The disk itself is a node too, since a file system can sit directly on a disk without
        // partitions.
        std::vector<nlohmann::json> nodes{d};
        if (d.contains("children")) {
            nodes.insert(nodes.end(), d["children"].begin(), d["children"].end());
        }
        // Swap in use is shown with the mount point "[SWAP]", which is no path, so values starting
        // with a bracket are left out. A null file system is stored as an empty string, which
        // later means "mounted, type unknown".
        for (const nlohmann::json& n : nodes) {
            // lsblk knows the file system from udev or a probe; without either it is null.
            if (n["mountpoint"].is_string() &&
                !n["mountpoint"].get<std::string>().starts_with("[")) {
                e.mounts[n["mountpoint"].get<std::string>()] =
                    n["fstype"].is_string() ? n["fstype"].get<std::string>() : std::string();
            }
        }
        disks[name] = e;
    }
    Result<StorageInfo> storage = GetStorageInfo();
    ASSERT_TRUE(storage.ok()) << storage.error().text();
    ASSERT_EQ(storage->Disks.size(), disks.size());
    // Multisets compare sizes and models without regard to order, while two equal disks still
    // count twice.
    std::multiset<std::uint64_t> sizes, ourSizes;
    std::multiset<std::string> models, ourModels;
    std::map<std::string, std::string> mounts, ourMounts;
    for (const auto& [name, e] : disks) {
        sizes.insert(e.size);
        models.insert(e.model);
        mounts.insert(e.mounts.begin(), e.mounts.end());
    }
    for (const DiskInfo& d : storage->Disks) {
        ourSizes.insert(d.CapacityBytes);
        ourModels.insert(d.Model);
        EXPECT_EQ(d.DiskManagerName, "Disk " + std::to_string(d.Index));
        // On Linux DriveLetter carries the mount point, so it can serve as the key matched against
        // lsblk's.
        for (const VolumeInfo& v : d.Volumes) {
            ourMounts[v.DriveLetter] = v.FileSystem;
            EXPECT_GT(v.SizeBytes, 0u) << v.DriveLetter;
        }
    }
    EXPECT_EQ(ourSizes, sizes);
    EXPECT_EQ(ourModels, models);
    // Equal counts, with every expected point found in the loop below, mean that both sides list
    // the same mount points.
    ASSERT_EQ(ourMounts.size(), mounts.size());
    for (const auto& [point, fileSystem] : mounts) {
        ASSERT_TRUE(ourMounts.contains(point)) << point;
        if (!fileSystem.empty()) {
            EXPECT_EQ(ourMounts[point], fileSystem) << point;
        }
    }
}

TEST(LinuxInventory, MemoryFromTheSmbiosTablesOrTheKernelsTotal) {
    Result<MemoryInfo> memory = GetMemoryInfo();
    ASSERT_TRUE(memory.ok()) << memory.error().text();
    // Readability of the table file decides which of the two outcomes is expected, so the test is
    // valid with and without root rights.
    bool readable = ::access("/sys/firmware/dmi/tables/DMI", R_OK) == 0;
    if (!readable) {
        // Not root, or no tables: the total the kernel reports, and why modules are missing.
        EXPECT_TRUE(memory->ModulesUnavailable.starts_with(
            "SMBIOS table read failed: /sys/firmware/dmi/tables/DMI: "))
            << memory->ModulesUnavailable;
        EXPECT_EQ(memory->TotalCapacityBytes,
                  memTotalBytes(kv::testsupport::readFile("/proc/meminfo")));
        EXPECT_GT(memory->TotalCapacityBytes, 0u);
        EXPECT_TRUE(memory->Modules.empty());
        // The expectations after this hold only when the tables could be read.
        return;
    }
    EXPECT_TRUE(memory->ModulesUnavailable.empty());
    EXPECT_EQ(memory->UsedSlots, static_cast<int>(memory->Modules.size()));
    EXPECT_GE(memory->TotalSlots, 0);
}

// smartctl's answers for every disk, from the one stand-in tool: its exit status bits
// decide whether a report is taken; a missing program leaves every disk without one.
TEST(LinuxInventory, SmartctlAnswersPerExitStatus) {
    const std::string healthy = R"({"smart_status": {"passed": true}})";
    struct Case {
        const char* what;
        int exitStatus;
        bool reported;
    };
    const Case cases[] = {
        {"success", 0, true},
        {"disk bits only (bit 2: a SMART command failed)", 4, true},
        {"bit 0: the command line was not understood", 1, false},
        {"bit 1: the device could not be opened or sleeps", 2, false},
    };
    for (const Case& c : cases) {
        kv::testsupport::Standins standins;
        // The output is the same healthy report in every case, so only the exit status can make
        // the results differ.
        standins.out("smartctl", healthy).exit("smartctl", c.exitStatus);
        Result<StorageInfo> storage =
            linuxStorageInfo({.smart = true, .smartctl = standins.program("smartctl")});
        ASSERT_TRUE(storage.ok()) << storage.error().text();
        if (storage->Disks.empty()) {
            GTEST_SKIP() << "no disk listed in /sys/block";
        }
        // One call per disk, also when the status is a failure: a refused report neither stops the
        // loop over the disks nor causes a second try.
        EXPECT_EQ(standins.calls().size(), storage->Disks.size()) << c.what;
        for (const DiskInfo& disk : storage->Disks) {
            EXPECT_EQ(disk.Smart.has_value(), c.reported) << c.what;
        }
        // The last argument is cut off and not compared. "-n standby" tells smartctl not to wake a
        // sleeping disk, which is one way to reach the bit 1 case above.
        const std::vector<std::string> args = standins.calls().at(0).args;
        EXPECT_EQ(std::vector<std::string>(args.begin(), args.end() - 1),
                  (std::vector<std::string>{"--json", "-H", "-A", "-c", "-n", "standby"}));
    }

    // Not installed: no disk gets a report, and the inventory itself succeeds.
    kv::testsupport::Standins standins;
    // The added suffix gives a path at which no program was set up.
    Result<StorageInfo> storage =
        linuxStorageInfo({.smart = true, .smartctl = standins.program("smartctl") + "-missing"});
    ASSERT_TRUE(storage.ok()) << storage.error().text();
    for (const DiskInfo& disk : storage->Disks) {
        EXPECT_FALSE(disk.Smart.has_value());
    }
    EXPECT_TRUE(standins.calls().empty());
}

}  // namespace
}  // namespace kv::sysinfo
