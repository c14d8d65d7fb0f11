// The SMBIOS reader over small tables made here: several modules, an empty slot, size
// encodings, older short structures, and tables with a bad length or cut short.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "sysinfo/smbios.h"

namespace kv::sysinfo {
namespace {

// Builds an SMBIOS structure table.
class SmbiosTable {
  public:
    // A structure of `type` whose formatted area is `length` bytes (header included),
    // with `fields` set at their offsets and the given strings after it.
    SmbiosTable& structure(std::uint8_t type, std::uint8_t length,
                           std::vector<std::pair<std::size_t, std::vector<std::uint8_t>>> fields,
                           std::vector<std::string> strings = {}) {
        std::vector<std::uint8_t> area(length < 4 ? 4 : length, 0);
        area[0] = type;
        area[1] = length;
        area[2] = static_cast<std::uint8_t>(handle_++);
        for (const auto& [offset, value] : fields) {
            for (std::size_t i = 0; i < value.size() && offset + i < area.size(); ++i) {
                area[offset + i] = value[i];
            }
        }
        bytes.insert(bytes.end(), area.begin(), area.end());
        for (const std::string& s : strings) {
            bytes.insert(bytes.end(), s.begin(), s.end());
            bytes.push_back(0);
        }
        if (strings.empty()) {
            bytes.push_back(0);
        }
        bytes.push_back(0);
        return *this;
    }
    SmbiosTable& memoryArray(std::uint16_t slots) {
        return structure(16, 0x17, {{0x05, {3}}, {0x0D, word(slots)}});
    }
    // A memory device of SMBIOS 3.x length with strings: locator, bank, maker, serial.
    SmbiosTable& memoryDevice(std::uint16_t size, std::uint8_t type, std::uint16_t speed,
                              std::uint32_t extendedSize = 0, std::uint32_t extendedSpeed = 0,
                              std::uint8_t length = 0x5C) {
        return structure(17, length,
                         {{0x0C, word(size)},
                          {0x10, {1}},
                          {0x11, {2}},
                          {0x12, {type}},
                          {0x15, word(speed)},
                          {0x17, {3}},
                          {0x18, {4}},
                          {0x1C, dword(extendedSize)},
                          {0x54, dword(extendedSpeed)}},
                         {"DIMM " + std::to_string(handle_), "BANK " + std::to_string(handle_),
                          "Micron Technology ", "  0000ABCD  "});
    }
    SmbiosTable& end() { return structure(127, 4, {}); }

    static std::vector<std::uint8_t> word(std::uint16_t v) {
        return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)};
    }
    static std::vector<std::uint8_t> dword(std::uint32_t v) {
        return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
    }

    std::vector<std::uint8_t> bytes;

  private:
    int handle_ = 0;
};

TEST(SmbiosMemory, ModulesSlotsAndAnEmptySlot) {
    SmbiosTable t;
    t.structure(0, 0x18, {}, {"BIOS vendor", "1.2.3"})
        .memoryArray(4)
        .memoryDevice(8192, 26, 3200)
        .memoryDevice(0, 2, 0)  // empty slot
        .memoryDevice(16384, 34, 4800)
        .memoryArray(8)  // a second array does not count
        .end()
        .memoryDevice(4096, 24, 1600);  // after the end marker: not read
    SmbiosMemory memory = readSmbiosMemory(t.bytes);
    EXPECT_FALSE(memory.truncated);
    EXPECT_EQ(memory.slots, 4);
    ASSERT_EQ(memory.modules.size(), 2u);
    EXPECT_EQ(memory.modules[0].Capacity, 8589934592u);
    EXPECT_EQ(memory.modules[0].SMBIOSMemoryType, 26u);
    EXPECT_EQ(memory.modules[0].Speed, 3200u);
    EXPECT_EQ(memory.modules[0].DeviceLocator, "DIMM 2");
    EXPECT_EQ(memory.modules[0].BankLabel, "BANK 2");
    EXPECT_EQ(memory.modules[0].Manufacturer, "Micron Technology ");
    EXPECT_EQ(memory.modules[1].Capacity, 17179869184u);

    MemoryInfo info = memoryInfoFromRows(memory.modules, memory.slots);
    EXPECT_EQ(info.TotalCapacityBytes, 25769803776u);
    EXPECT_EQ(info.TotalSlots, 4);
    EXPECT_EQ(info.UsedSlots, 2);
    EXPECT_EQ(info.FreeSlots, 2);
    EXPECT_EQ(info.Modules[0].MemoryType, "DDR4");
    EXPECT_EQ(info.Modules[0].SerialNumber, "0000ABCD");
    EXPECT_EQ(info.Modules[0].Manufacturer, "Micron Technology");
}

TEST(SmbiosMemory, SizeAndSpeedEncodings) {
    struct Case {
        std::uint16_t size;
        std::uint32_t extendedSize;
        std::uint16_t speed;
        std::uint32_t extendedSpeed;
        std::uint64_t capacity;
        std::uint32_t expectedSpeed;
    };
    const Case cases[] = {
        {0x8000 | 512, 0, 2133, 0, 512u << 10, 2133},         // kilobyte granularity
        {0x7FFF, 65536, 0xFFFF, 8400, 65536ull << 20, 8400},  // extended size and speed
        {0x7FFF, 0x80000000u | 1, 0, 0, 1u << 20, 0},         // bit 31 of the extended size
        {0xFFFF, 0, 0, 0, 0, 0},                              // installed, size unknown
    };
    for (const Case& c : cases) {
        SmbiosTable t;
        t.memoryDevice(c.size, 26, c.speed, c.extendedSize, c.extendedSpeed);
        SmbiosMemory memory = readSmbiosMemory(t.bytes);
        ASSERT_EQ(memory.modules.size(), 1u) << "case " << (&c - cases);
        EXPECT_EQ(memory.modules[0].Capacity, c.capacity) << "case " << (&c - cases);
        EXPECT_EQ(memory.modules[0].Speed, c.expectedSpeed) << "case " << (&c - cases);
    }
}

TEST(SmbiosMemory, ShortStructuresLeaveMissingFieldsUnknown) {
    // SMBIOS 2.1 memory device: 0x15 bytes, no speed and no maker or serial fields.
    SmbiosTable old;
    old.memoryDevice(2048, 18, 667, 0, 0, 0x15);
    SmbiosMemory memory = readSmbiosMemory(old.bytes);
    ASSERT_EQ(memory.modules.size(), 1u);
    EXPECT_EQ(memory.modules[0].Capacity, 2147483648u);
    EXPECT_EQ(memory.modules[0].Speed, 0u);
    EXPECT_EQ(memory.modules[0].Manufacturer, "");
    EXPECT_EQ(memory.modules[0].SerialNumber, "");
    EXPECT_EQ(memory.modules[0].DeviceLocator, "DIMM 0");

    // Too short for the size field: nothing is known to be installed.
    SmbiosTable tiny;
    tiny.structure(17, 0x0C, {}).structure(16, 0x0D, {});
    memory = readSmbiosMemory(tiny.bytes);
    EXPECT_TRUE(memory.modules.empty());
    EXPECT_FALSE(memory.slots.has_value());
    EXPECT_FALSE(memory.truncated);

    // String indexes past the string set read as empty.
    SmbiosTable strings;
    strings.structure(17, 0x28, {{0x0C, SmbiosTable::word(1024)}, {0x10, {9}}, {0x17, {2}}},
                      {"only one"});
    memory = readSmbiosMemory(strings.bytes);
    ASSERT_EQ(memory.modules.size(), 1u);
    EXPECT_EQ(memory.modules[0].DeviceLocator, "");
    EXPECT_EQ(memory.modules[0].Manufacturer, "");
}

TEST(SmbiosMemory, BadLengthAndCutTablesKeepWhatWasRead) {
    SmbiosTable good;
    good.memoryArray(2).memoryDevice(4096, 26, 2400).memoryDevice(4096, 26, 2400);
    const std::size_t firstTwo = [&] {
        SmbiosTable t;
        t.memoryArray(2).memoryDevice(4096, 26, 2400);
        return t.bytes.size();
    }();

    // A formatted length below the 4-byte header.
    SmbiosTable badLength = good;
    badLength.structure(17, 2, {});
    SmbiosMemory memory = readSmbiosMemory(badLength.bytes);
    EXPECT_TRUE(memory.truncated);
    EXPECT_EQ(memory.modules.size(), 2u);

    // A length that runs past the end of the table.
    SmbiosTable pastEnd = good;
    pastEnd.bytes.insert(pastEnd.bytes.end(), {17, 0xF0, 0, 0, 0, 0});
    memory = readSmbiosMemory(pastEnd.bytes);
    EXPECT_TRUE(memory.truncated);
    EXPECT_EQ(memory.modules.size(), 2u);

    // Cut at every length: never more modules than fit, never a read past the end, and
    // a cut anywhere but between two structures is reported.
    const std::size_t arrayEnd = 0x17 + 2;
    const std::size_t boundaries[] = {0, arrayEnd, firstTwo, good.bytes.size()};
    for (std::size_t cut = 0; cut <= good.bytes.size(); ++cut) {
        std::vector<std::uint8_t> part(good.bytes.begin(), good.bytes.begin() + cut);
        memory = readSmbiosMemory(part);
        std::size_t expected = cut == good.bytes.size() ? 2 : cut >= firstTwo ? 1 : 0;
        EXPECT_EQ(memory.modules.size(), expected) << "cut at " << cut;
        bool atBoundary =
            std::find(std::begin(boundaries), std::end(boundaries), cut) != std::end(boundaries);
        EXPECT_EQ(memory.truncated, !atBoundary) << "cut at " << cut;
    }
}

}  // namespace
}  // namespace kv::sysinfo
