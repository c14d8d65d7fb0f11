/*
 * Checks which rows the processor, memory and disk cards hold, in what order and with what text.
 * Most tests start from a sample inventory struct, change the few fields they are about, build the
 * card and flatten it with cardLines, so that a card compares as a list of strings. Fixed layouts
 * are compared whole, conditional rows by looking for one line, and blocks at the end of a disk
 * card by their index. A row added near the top of a disk card therefore shifts the positions that
 * several tests below count on.
 */
#include "hwconfig/hardware_cards.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "card_text.h"
#include "support/sample_inventory.h"

namespace kv::hwconfig {
namespace {

using testing::cardLines;
using testsupport::sampleDisk;
using testsupport::sampleMemory;
using testsupport::sampleProcessor;
using Lines = std::vector<std::string>;

// The switch to gigahertz is at exactly 1000. 2125 and 2375 give 2.125 and 2.375, which a double
// holds exactly, so the tie goes to the even digit: 2.12 and 2.38. 65535 is no tie: the double
// nearest to 65.535 lies just below it, so it ends as 65.53 although 4 is the even digit.
TEST(FormatClockSpeedTest, MegahertzBelowOneThousandThenGigahertzWithTwoDecimals) {
    const struct {
        std::uint32_t mhz;
        const char* want;
    } cases[] = {
        {0, "0 MHz"},       {999, "999 MHz"},     {1000, "1.00 GHz"},
        {2112, "2.11 GHz"}, {3600, "3.60 GHz"},   {2125, "2.12 GHz"},  // half to even
        {2375, "2.38 GHz"}, {65535, "65.53 GHz"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatClockSpeed(c.mhz), c.want) << c.mhz;
    }
}

TEST(CpuCardTest, AllCoresEnabledAndNoHybridSplitLeaveOutThoseRows) {
    sysinfo::CPUInfo cpu = sampleProcessor();  // all ten cores enabled
    // Both counts have to be zero to drop the split row. One zero is not enough, as the case "only
    // efficiency counted" below shows with "0 / 4".
    cpu.PerformanceCores = 0;
    cpu.EfficiencyCores = 0;
    const CardContent card = buildCPUCard(cpu, "en");
    EXPECT_EQ(card.title, "12th Gen Intel(R) Core(TM) i5-1245U");
    EXPECT_EQ(card.subtitle, "");
    // Comparing the whole list is what proves the two rows absent: an extra "Enabled Cores" line
    // would make the vectors differ.
    EXPECT_EQ(cardLines(card), (Lines{
                                   "Processor: = `12th Gen Intel(R) Core(TM) i5-1245U`",
                                   "Manufacturer: = GenuineIntel",
                                   "Physical Cores: = 10",
                                   "Logical Processors: = 12",
                                   "Multithreading (HT/SMT): = Yes",
                                   "Virtualization (VT-x/AMD-V): = Enabled",
                                   "Max Clock Speed: = 1.60 GHz",
                                   "Current Clock Speed: = 2.11 GHz",
                               }));
}

// Each case applies one change to the sample processor and then looks for single lines, so it need
// not repeat the rest of the card. A line matches with label and value together, which is why an
// absent entry spells out the value that the row would have shown.
TEST(CpuCardTest, ConditionalRows) {
    const struct {
        const char* name;
        void (*change)(sysinfo::CPUInfo&);
        Lines present;
        Lines absent;
    } cases[] = {
        {"hybrid",
         [](sysinfo::CPUInfo& c) { c.PerformanceCores = 6, c.EfficiencyCores = 8; },
         {"Performance / Efficiency cores: = 6 / 8"},
         {}},
        {"only efficiency counted",
         [](sysinfo::CPUInfo& c) { c.PerformanceCores = 0, c.EfficiencyCores = 4; },
         {"Performance / Efficiency cores: = 0 / 4"},
         {}},
        {"enabled cores unknown",
         [](sysinfo::CPUInfo& c) { c.NumberOfEnabledCores = 0; },
         {},
         {"Enabled Cores: = 0"}},
        {"fewer cores enabled",
         [](sysinfo::CPUInfo& c) { c.NumberOfEnabledCores = 6; },
         {"Enabled Cores: = 6"},
         {}},
        {"no clocks",
         [](sysinfo::CPUInfo& c) { c.MaxClockSpeedMHz = 0, c.CurrentClockSpeedMHz = 0; },
         {},
         {"Max Clock Speed: = 0 MHz", "Current Clock Speed: = 0 MHz"}},
        {"no smt, no virtualization",
         [](sysinfo::CPUInfo& c) { c.Multithreading = false, c.VirtualizationEnabled = false; },
         {"Multithreading (HT/SMT): = No", "Virtualization (VT-x/AMD-V): = Disabled"},
         {}},
    };
    for (const auto& c : cases) {
        // A fresh sample for each case, so that a change does not carry over into the next one.
        sysinfo::CPUInfo cpu = sampleProcessor();
        c.change(cpu);
        const Lines lines = cardLines(buildCPUCard(cpu, "en"));
        for (const std::string& want : c.present) {
            EXPECT_NE(std::find(lines.begin(), lines.end(), want), lines.end())
                << c.name << ": " << want;
        }
        for (const std::string& unwanted : c.absent) {
            EXPECT_EQ(std::find(lines.begin(), lines.end(), unwanted), lines.end())
                << c.name << ": " << unwanted;
        }
    }
    // Rows stay in their table order: enabled cores and the hybrid split follow the
    // logical processors.
    sysinfo::CPUInfo cpu = sampleProcessor();
    // Six of the ten cores makes the count differ from the physical cores, which brings in the row
    // that the sample itself leaves out.
    cpu.NumberOfEnabledCores = 6;
    const Lines lines = cardLines(buildCPUCard(cpu, "en"));
    // Stops the test before the indexing below could run past the end. Indices 0 to 2 are the
    // processor, manufacturer and physical core rows.
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines[3], "Logical Processors: = 12");
    EXPECT_EQ(lines[4], "Enabled Cores: = 6");
    EXPECT_EQ(lines[5], "Performance / Efficiency cores: = 2 / 8");
}

TEST(MemoryCardTest, TwoModulesInFourSlots) {
    sysinfo::MemoryInfo mem = sampleMemory();
    // The slot counts are stated here, not derived from the modules: the subtitle pairs the used
    // count with this total, giving "2 / 4 slots".
    mem.TotalSlots = 4;
    mem.FreeSlots = 2;
    const CardContent card = buildMemoryCard(mem, "en");
    EXPECT_EQ(card.title, "16 GB");
    EXPECT_EQ(card.subtitle, "2 / 4 slots");
    // The lines both modules share. Only the slot name differs, so it is appended separately after
    // each copy.
    const Lines module1 = {
        "Capacity: = 8 GB",
        "Type: = DDR4",
        "Speed: = 3200 MHz",
        "Manufacturer: = Samsung",
        "Serial Number: = `3A1B2C4D`",
        "Bank: = BANK 0",
    };
    // The dash is spelled as its three UTF-8 bytes. The space after \x94 matters: a hex escape
    // takes in every hex digit that follows, so an 8 directly behind it would become part of the
    // escape.
    Lines want = {"Total Capacity: = 16 GB",
                  "Total Slots: = 4",
                  "Used Slots: = 2",
                  "Free Slots: = 2",
                  "--",
                  "## Module 1 \xE2\x80\x94 8 GB"};
    want.insert(want.end(), module1.begin(), module1.end());
    want.push_back("Slot: = Controller0-ChannelA");
    want.insert(want.end(), {"--", "## Module 2 \xE2\x80\x94 8 GB"});
    want.insert(want.end(), module1.begin(), module1.end());
    want.push_back("Slot: = Controller1-ChannelA");
    EXPECT_EQ(cardLines(card), want);
}

TEST(MemoryCardTest, ModuleWithNothingKnownShowsTitleCapacityAndTypeOnly) {
    sysinfo::MemoryInfo mem;
    // 4 x 1024^3 bytes. Sizes count in powers of 1024, and a whole number is shown without
    // decimals, hence "4 GB".
    mem.TotalCapacityBytes = 4294967296;
    mem.UsedSlots = 1;
    sysinfo::MemoryModuleInfo m;
    m.CapacityBytes = 4294967296;
    m.MemoryType = "Unknown";
    mem.Modules = {m};
    const CardContent card = buildMemoryCard(mem, "cs");
    EXPECT_EQ(card.subtitle, "1 / 0 slots");  // the same words in every language
    // Speed, manufacturer, serial number, bank and slot were left at their defaults, and their
    // rows are missing. The slot counts are treated differently: a zero total or free count still
    // gets its row, because the card does list a module.
    EXPECT_EQ(cardLines(card),
              (Lines{"Celková kapacita: = 4 GB", "Celkem slotů: = 0", "Obsazených slotů: = 1",
                     "Volných slotů: = 0", "--", "## Modul 1 \xE2\x80\x94 4 GB", "Kapacita: = 4 GB",
                     "Typ: = Unknown"}));
}

TEST(MemoryCardTest, OnlyTheTotalKnownShowsTheNoteInEitherLanguage) {
    // 16709103616 / 1024^3 is about 15.56, shown as 15.6 GB. The failure text passed along appears
    // nowhere in the expected lines; the card shows its own fixed note instead.
    const sysinfo::MemoryInfo mem =
        sysinfo::memoryInfoWithoutModules(16709103616, "SMBIOS table read failed: x");
    const struct {
        const char* lang;
        Lines lines;
    } cases[] = {
        {"en",
         {"Total Capacity: = 15.6 GB", "--",
          "## Module and slot details need the SMBIOS tables, which this system does not let "
          "the program read (not run as root, or a virtual machine without them)."}},
        {"cs",
         {"Celková kapacita: = 15.6 GB", "--",
          "## Podrobnosti o modulech a slotech vyžadují tabulky SMBIOS, které program v tomto "
          "systému nemůže číst (není spuštěn jako root, nebo je virtuální počítač nemá)."}},
    };
    for (const auto& c : cases) {
        const CardContent card = buildMemoryCard(mem, c.lang);
        EXPECT_EQ(card.title, "15.6 GB");
        EXPECT_EQ(card.subtitle, "") << "no \"0 / 0 slots\"";
        EXPECT_EQ(cardLines(card), c.lines) << c.lang;
    }
}

// The sample disk without SMART data and without volumes: its card ends with the
// SMART block, which has one row.
sysinfo::DiskInfo bareDisk() {
    sysinfo::DiskInfo d = sampleDisk();
    // No SMART data at all. The card then shows the same single row as for a SmartInfo whose first
    // flag is false.
    d.Smart.reset();
    // Without volumes the card has no "Volumes" label and no separator for it, so the SMART block
    // comes last.
    d.Volumes.clear();
    return d;
}

// Fixes the positions used by the tests below: rows at 0 to 10, the separator at 11, the section
// label at 12 and the first SMART row at 13.
TEST(DiskCardTest, ElevenRowsThenSmartBlockWithoutData) {
    const CardContent card = buildDiskCard(bareDisk(), "en");
    EXPECT_EQ(card.title, "Disk 0 \xE2\x80\x94 476.9 GB (SSD)");
    EXPECT_EQ(cardLines(card), (Lines{
                                   "Disk (Manager): = Disk 0",
                                   "Type (Basic/Dynamic): = Basic",
                                   "Status: = Online",
                                   "Partition style: = GPT",
                                   "Media (SSD/HDD): = SSD",
                                   "Serial number: = `0025_38B1_2150_2D41.`",
                                   "Manufacturer: = \xE2\x80\x94",
                                   "Model: = SAMSUNG MZVLB512HBJQ-000L7",
                                   "Capacity: = 476.9 GB",
                                   "Interface: = NVMe",
                                   "Interface port: = Bus 0, Port 1, Target 0, LUN 0",
                                   "--",
                                   "## S.M.A.R.T.",
                                   "Failure prediction: = Not available",
                               }));
}

TEST(DiskCardTest, SmartBlockStates) {
    const struct {
        const char* name;
        // The values stand for availability, predicted failure, reason, self-test status and
        // capability, in that order. A false first flag overrides the rest, so the first case sets
        // everything else and still expects one row. With the flag true, an empty text drops its
        // own row.
        std::optional<sysinfo::SmartInfo> smart;
        Lines want;  // the block after its section label
    } cases[] = {
        {"not available flag",
         sysinfo::SmartInfo{false, true, "7", "x", "y"},
         {"Failure prediction: = Not available"}},
        {"predicted failure with reason",
         sysinfo::SmartInfo{true, true, "7", "", ""},
         {"Failure prediction: = Predicted failure (Red)", "Reason: = 7"}},
        {"healthy, every detail",
         sysinfo::SmartInfo{true, false, "Unknown", "OK (no error or never run)", "Supported"},
         {"Failure prediction: = OK (Green)", "Reason: = Unknown",
          "Self-test status: = OK (no error or never run)", "SMART capability: = Supported"}},
        {"only the ATA table",
         sysinfo::SmartInfo{true, false, "", "In progress", "Not supported"},
         {"Failure prediction: = OK (Green)", "Self-test status: = In progress",
          "SMART capability: = Not supported"}},
    };
    for (const auto& c : cases) {
        sysinfo::DiskInfo disk = bareDisk();
        disk.Smart = c.smart;
        const Lines lines = cardLines(buildDiskCard(disk, "en"));
        // The range below starts at begin() + 13, which must not lie beyond end().
        ASSERT_GE(lines.size(), 13u);
        EXPECT_EQ(Lines(lines.begin() + 13, lines.end()), c.want) << c.name;
    }
}

TEST(DiskCardTest, VolumeBlockWithAndWithoutNames) {
    sysinfo::DiskInfo disk = bareDisk();
    // Each volume is name, file system, size in bytes and label. 512110190592 / 1024^3 gives 476.9
    // GB, and 536870912 is 512 MB. An empty label leaves out the dash along with the text before
    // it.
    disk.Volumes = {{"C:", "NTFS", 512110190592, ""},
                    {"D:", "NTFS", 512110190592, "System"},
                    {"/boot/efi", "vfat", 536870912, "EFI"}};
    const Lines lines = cardLines(buildDiskCard(disk, "en"));
    // 14 lines up to the SMART row, then a separator, the section label and three volumes make 19.
    ASSERT_EQ(lines.size(), 19u);
    EXPECT_EQ(
        Lines(lines.begin() + 14, lines.end()),
        (Lines{"--", "## Volumes", "C: = NTFS  476.9 GB", "D: = System \xE2\x80\x94 NTFS  476.9 GB",
               "/boot/efi = EFI \xE2\x80\x94 vfat  512 MB"}));
}

TEST(DiskCardTest, CzechLabels) {
    sysinfo::DiskInfo disk = bareDisk();
    disk.Volumes = {{"C:", "NTFS", 1024, ""}};
    const Lines lines = cardLines(buildDiskCard(disk, "cs"));
    // The label is translated, while the value "Disk 0" stays the same as in English.
    EXPECT_EQ(lines.front(), "Disk (Správce disků): = Disk 0");
    EXPECT_EQ(lines[12], "## S.M.A.R.T.");
    EXPECT_EQ(lines[13], "Predikce selhání: = Není k dispozici");
    // Index 14 is the separator between the SMART row and this label.
    EXPECT_EQ(lines[15], "## Svazky");
}

}  // namespace
}  // namespace kv::hwconfig
