// FormatBytes at every boundary, the memory type names, and the memory inventory over
// hand-made WMI rows.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "sysinfo/fake_wmi.h"
#include "sysinfo/memory.h"

namespace kv::sysinfo {
namespace {

using testing::FakeWmi;
using testing::num;
using testing::u64;
using testing::WmiObject;
using testing::WmiValue;

// Checks the memory helpers with tables of inputs and expected results, and the WMI memory
// inventory without a real WMI service. moduleRow and arrayRow build rows, FakeWmi hands them out
// by query text, and memoryInfoFromWmi turns them into a MemoryInfo. The tests then look at the
// result and, where it matters, at the queries FakeWmi recorded. A failed module query fails the
// whole inventory, while a failed slot query only leaves the slot total at 0.
TEST(FormatBytes, Boundaries) {
    struct Case {
        std::uint64_t bytes;
        const char* text;
    };
    // The unit is chosen before rounding, so 1048575, one byte short of 1 MB, reads "1024 KB". KB
    // and MB have no decimals: 1536 is 1.5 and 2560 is 2.5, and both become 2. GB shows one
    // decimal unless the value is a whole number of GB, so one byte less than 8 GB reads "8.0 GB".
    // TB keeps its decimal even for whole values.
    const Case cases[] = {
        {0, "0 B"},
        {1023, "1023 B"},
        {1024, "1 KB"},
        {1536, "2 KB"},  // an exact half goes to the even digit
        {2560, "2 KB"},
        {1048575, "1024 KB"},
        {1048576, "1 MB"},
        {536870912, "512 MB"},
        {1073741823, "1024 MB"},
        {1073741824, "1 GB"},
        {8589934591, "8.0 GB"},
        {8589934592, "8 GB"},
        {512110190592, "476.9 GB"},
        {1099511627775, "1024.0 GB"},
        {1099511627776, "1.0 TB"},
        {2000398934016, "1.8 TB"},
        {18446744073709551615ull, "16777216.0 TB"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatBytes(c.bytes), c.text) << c.bytes;
    }
}

TEST(SmbiosMemoryTypeToString, Table) {
    struct Case {
        std::uint32_t code;
        const char* text;
    };
    // 23 lies in a gap between known codes and 35 is just past the last one; both must fall to
    // "Unknown" and not to a neighbour.
    const Case cases[] = {{20, "DDR"},     {21, "DDR2"},    {22, "DDR2 FB-DIMM"},   {24, "DDR3"},
                          {26, "DDR4"},    {34, "DDR5"},    {0, "Unknown"},         {23, "Unknown"},
                          {30, "Unknown"}, {35, "Unknown"}, {0xFFFFFFFF, "Unknown"}};
    for (const Case& c : cases) {
        EXPECT_EQ(smbiosMemoryTypeToString(c.code), c.text) << c.code;
    }
}

// The blanks around the maker, bank and locator are there on purpose, so that the tests can see
// them trimmed. Capacity goes in as decimal text, the type and speed as numbers.
WmiObject moduleRow(std::uint64_t capacity, std::uint64_t type, std::string serial = "1234ABCD") {
    return {{"Capacity", u64(capacity)},
            {"SMBIOSMemoryType", num(type)},
            {"Speed", num(3200)},
            {"Manufacturer", WmiValue(std::string(" Samsung "))},
            {"SerialNumber", WmiValue(std::move(serial))},
            {"BankLabel", WmiValue(std::string("BANK 0 "))},
            {"DeviceLocator", WmiValue(std::string(" DIMM A1"))}};
}

WmiObject arrayRow(std::uint64_t slots) {
    return {{"MemoryDevices", num(slots)}};
}

TEST(MemoryInfoFromWmi, ModulesAndSlots) {
    FakeWmi wmi;
    // This key is also part of the array query's text, so the longer key below is needed for that
    // query to get its own rows.
    wmi.answer("FROM Win32_PhysicalMemory",
               {moduleRow(8589934592, 26), moduleRow(8589934592, 34, "   ")});
    wmi.answer("FROM Win32_PhysicalMemoryArray", {arrayRow(4), arrayRow(16)});
    Result<MemoryInfo> info = memoryInfoFromWmi(wmi.source());
    ASSERT_TRUE(info.ok()) << info.error().text();
    EXPECT_EQ(info->TotalCapacityBytes, 17179869184u);
    EXPECT_EQ(info->TotalSlots, 4);  // the first array row only
    EXPECT_EQ(info->UsedSlots, 2);
    EXPECT_EQ(info->FreeSlots, 2);
    ASSERT_EQ(info->Modules.size(), 2u);
    const MemoryModuleInfo& m = info->Modules[0];
    EXPECT_EQ(m.CapacityBytes, 8589934592u);
    EXPECT_EQ(m.MemoryType, "DDR4");
    EXPECT_EQ(m.SpeedMHz, 3200u);
    EXPECT_EQ(m.Manufacturer, "Samsung");
    EXPECT_EQ(m.SerialNumber, "1234ABCD");
    EXPECT_EQ(m.BankLabel, "BANK 0");
    EXPECT_EQ(m.DeviceLocator, "DIMM A1");
    EXPECT_EQ(info->Modules[1].MemoryType, "DDR5");
    EXPECT_EQ(info->Modules[1].SerialNumber, "");  // blanks only
    // Modules are asked for first, then slots. The full query texts are compared, so a column
    // dropped from the list is noticed.
    ASSERT_EQ(wmi.asked.size(), 2u);
    EXPECT_EQ(wmi.asked[0].first,
              "SELECT Capacity, SMBIOSMemoryType, Speed, Manufacturer, SerialNumber, BankLabel, "
              "DeviceLocator FROM Win32_PhysicalMemory");
    EXPECT_EQ(wmi.asked[1].first, "SELECT MemoryDevices FROM Win32_PhysicalMemoryArray");
}

TEST(MemoryInfoFromWmi, SlotEdgeCases) {
    struct Case {
        int modules;
        int arrayAnswer;  // -1: query fails, -2: no row, else MemoryDevices
        int total, used, free;
    };
    // Free slots never go below 0: 2 slots with 4 modules give 0, not -2. When the slot total is
    // unknown it stays 0 and is not raised to the number of modules.
    const Case cases[] = {
        {4, 2, 2, 4, 0},  // more modules than reported slots
        {1, -1, 0, 1, 0},
        {1, -2, 0, 1, 0},
        {0, 4, 4, 0, 4},  // no modules: success with nothing used
    };
    for (const Case& c : cases) {
        FakeWmi wmi;
        // Parentheses make this c.modules copies of one row; a count of 0 gives an empty answer,
        // which is not an error.
        std::vector<WmiObject> rows(c.modules, moduleRow(4294967296, 24));
        wmi.answer("FROM Win32_PhysicalMemory", rows);
        if (c.arrayAnswer == -1) {
            // Only the array query contains this longer key, so the module query still succeeds.
            wmi.fail("FROM Win32_PhysicalMemoryArray", "invalid class");
        } else if (c.arrayAnswer >= 0) {
            wmi.answer("FROM Win32_PhysicalMemoryArray",
                       {arrayRow(static_cast<std::uint64_t>(c.arrayAnswer))});
        }
        Result<MemoryInfo> info = memoryInfoFromWmi(wmi.source());
        ASSERT_TRUE(info.ok()) << "case " << (&c - cases);
        EXPECT_EQ(info->TotalSlots, c.total) << "case " << (&c - cases);
        EXPECT_EQ(info->UsedSlots, c.used) << "case " << (&c - cases);
        EXPECT_EQ(info->FreeSlots, c.free) << "case " << (&c - cases);
        // 4294967296 needs more than 32 bits, so the literal has a 64-bit type and the product
        // does not wrap: 4 modules give 17179869184.
        EXPECT_EQ(info->TotalCapacityBytes, 4294967296u * c.modules) << "case " << (&c - cases);
    }
}

TEST(MemoryInfoFromWmi, ErrorsAndNulls) {
    FakeWmi failing;
    // This key matches both queries, so the count of one recorded query below shows that the
    // inventory stops at the first failure.
    failing.fail("FROM Win32_PhysicalMemory", "access denied");
    Result<MemoryInfo> info = memoryInfoFromWmi(failing.source());
    ASSERT_FALSE(info.ok());
    // The source's own text is kept, behind a prefix that names the WMI class.
    EXPECT_EQ(info.error().text(), "WMI Win32_PhysicalMemory query failed: access denied");
    EXPECT_EQ(failing.asked.size(), 1u);

    FakeWmi nulls;
    WmiObject row = moduleRow(2147483648, 26);
    // The property stays in the row but holds an empty value, the way a null arrives.
    row["SMBIOSMemoryType"] = WmiValue();
    row["Speed"] = WmiValue();
    nulls.answer("FROM Win32_PhysicalMemory", {row});
    nulls.answer("FROM Win32_PhysicalMemoryArray", {{{"MemoryDevices", WmiValue()}}});
    info = memoryInfoFromWmi(nulls.source());
    ASSERT_TRUE(info.ok());
    EXPECT_EQ(info->Modules[0].MemoryType, "Unknown");
    EXPECT_EQ(info->Modules[0].SpeedMHz, 0u);
    // A null slot count reads as 0 and does not fail the inventory.
    EXPECT_EQ(info->TotalSlots, 0);
}

TEST(MemTotal, TheKernelsTotalInBytes) {
    struct Case {
        const char* meminfo;
        std::optional<std::uint64_t> bytes;
    };
    // The line is found wherever it stands, and a tab or a missing final newline does no harm. A
    // total of 0 is a valid answer, distinct from nullopt. The limit follows from 64 bits: 2^64 /
    // 1024 is 18014398509481984, so one less is the largest count that fits.
    const Case cases[] = {
        {"MemTotal:       16318480 kB\nMemFree:         1208040 kB\n", 16318480ull * 1024},
        {"MemFree: 1 kB\nMemTotal: 2048 kB\n", 2097152},
        {"MemTotal:\t0 kB", 0},
        {"MemTotal:       16318480\n", std::nullopt},  // no unit
        {"MemTotal:       16318480 MB\n", std::nullopt},
        {"MemTotal:       -5 kB\n", std::nullopt},
        {"MemTotal:       12x kB\n", std::nullopt},
        {"MemTotal:        kB\n", std::nullopt},
        {"MemTotal: 18014398509481984 kB\n", std::nullopt},  // times 1024 does not fit
        {"MemTotal: 18014398509481983 kB\n", 18014398509481983ull * 1024},
        {"MemFree: 1 kB\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(memTotalBytes(c.meminfo), c.bytes) << c.meminfo;
    }
    // The given total and reason are taken over as they are, and the slots stay at 0 because
    // nothing is known about them.
    const MemoryInfo only = memoryInfoWithoutModules(2097152, "SMBIOS table read failed: x");
    EXPECT_EQ(only.TotalCapacityBytes, 2097152u);
    EXPECT_TRUE(only.Modules.empty());
    EXPECT_EQ(only.TotalSlots, 0);
    EXPECT_EQ(only.ModulesUnavailable, "SMBIOS table read failed: x");
}

}  // namespace
}  // namespace kv::sysinfo
