/*
 * Checks how the results of a load become the four sections of the page: processor, memory,
 * storage and network adapters. A test changes a set of sample answers, passes it through loadOf
 * and pageSections, and compares the outline, one line for each section. A section shows either
 * its cards or a message, and a failure in one leaves the others as they were.
 */
#include "hwconfig/page_content.h"

#include <gtest/gtest.h>

#include "fake_inventories.h"
#include "support/log_capture.h"

namespace kv::hwconfig {
namespace {

using kv::services::testing::InventoryAnswers;
using kv::services::testing::sampleAnswers;

// Builds the load result straight from the answers, so these tests need neither a fake inventory
// nor a log.
LoadResult loadOf(const InventoryAnswers& answers) {
    return LoadResult{answers.cpu, answers.memory, answers.storage, answers.adapters};
}

// Each section as "title | message | card titles".
std::vector<std::string> outline(const std::vector<PageSection>& sections) {
    // A section without a message keeps both bars, as in "Storage |  | [...]", and one without
    // cards ends in a bar. Neither part can thus be mistaken for the other.
    std::vector<std::string> lines;
    for (const PageSection& s : sections) {
        std::string line = s.title + " | " + s.message + " |";
        for (const CardContent& card : s.cards) {
            line += " [" + card.title + "]";
        }
        lines.push_back(line);
    }
    return lines;
}

TEST(PageContentTest, FourSectionsWithTheirCards) {
    EXPECT_EQ(outline(pageSections(loadOf(sampleAnswers()), "en")),
              (std::vector<std::string>{
                  "Processor (CPU) |  | [12th Gen Intel(R) Core(TM) i5-1245U]",
                  "Memory (RAM) |  | [16 GB]",
                  "Storage |  | [Disk 0 \xE2\x80\x94 476.9 GB (SSD)]",
                  "Network Adapters |  | [Ethernet (Intel(R) Ethernet Connection (16) I219-LM)] "
                  "[Wi-Fi (Intel(R) Wi-Fi 6E AX211 160MHz)]",
              }));
}

// A failed inventory shows a translated prefix followed by the error text unchanged; an empty list
// has a message of its own. The case with %s, %d and %v ensures that an error text is not used as
// a format string.
TEST(PageContentTest, ErrorsAndEmptyListsShowTheirMessageInPlaceOfCards) {
    const struct {
        const char* name;
        std::string lang;
        void (*change)(InventoryAnswers&);
        std::vector<std::string> want;
    } cases[] = {
        {"WMI unavailable: processor and memory fail, the others stand",
         "en",
         [](InventoryAnswers& a) {
             a.cpu = Error("WMI Win32_Processor query failed: not connected");
             a.memory = Error("WMI Win32_PhysicalMemory query failed: not connected");
         },
         {"Processor (CPU) | Error reading CPU info: WMI Win32_Processor query failed: not "
          "connected |",
          "Memory (RAM) | Error reading memory info: WMI Win32_PhysicalMemory query failed: not "
          "connected |",
          "Storage |  | [Disk 0 \xE2\x80\x94 476.9 GB (SSD)]",
          "Network Adapters |  | [Ethernet (Intel(R) Ethernet Connection (16) I219-LM)] "
          "[Wi-Fi (Intel(R) Wi-Fi 6E AX211 160MHz)]"}},
        {"no disks and no adapters",
         "en",
         [](InventoryAnswers& a) {
             // An empty value, not an error, so the section says that nothing was found.
             a.storage = sysinfo::StorageInfo{};
             a.adapters = std::vector<netdiag::AdapterDetail>{};
         },
         {"Processor (CPU) |  | [12th Gen Intel(R) Core(TM) i5-1245U]", "Memory (RAM) |  | [16 GB]",
          "Storage | No disks found. |", "Network Adapters | No network adapters found. |"}},
        {"storage and adapters fail, in Czech",
         "cs",
         [](InventoryAnswers& a) {
             a.storage = Error("Win32_DiskDrive: denied");
             a.adapters = Error("GetAdaptersAddresses: failed");
         },
         {"Procesor (CPU) |  | [12th Gen Intel(R) Core(TM) i5-1245U]", "Paměť (RAM) |  | [16 GB]",
          "Úložiště | Chyba načítání úložiště: Win32_DiskDrive: denied |",
          "Síťové adaptéry | Chyba načítání adaptérů: GetAdaptersAddresses: failed |"}},
        {"an error text with format verbs stays as it is",
         "en",
         [](InventoryAnswers& a) { a.memory = Error("odd %s %d %v text"); },
         {"Processor (CPU) |  | [12th Gen Intel(R) Core(TM) i5-1245U]",
          "Memory (RAM) | Error reading memory info: odd %s %d %v text |",
          "Storage |  | [Disk 0 \xE2\x80\x94 476.9 GB (SSD)]",
          "Network Adapters |  | [Ethernet (Intel(R) Ethernet Connection (16) I219-LM)] "
          "[Wi-Fi (Intel(R) Wi-Fi 6E AX211 160MHz)]"}},
    };
    for (const auto& c : cases) {
        InventoryAnswers answers = sampleAnswers();
        c.change(answers);
        EXPECT_EQ(outline(pageSections(loadOf(answers), c.lang)), c.want) << c.name;
    }
}

TEST(PageContentTest, DisksAndAdaptersKeepTheirListOrder) {
    InventoryAnswers answers = sampleAnswers();
    // Copied, not referenced: the insert below can move the vector's elements.
    sysinfo::DiskInfo second = answers.storage->Disks[0];
    second.Index = 1;
    second.Type = "HDD";
    // 2000398934016 / 1024^4 is about 1.82, shown as 1.8 TB.
    second.CapacityBytes = 2000398934016;
    // Disk 1 goes in front of disk 0, so a section that sorted by index would fail the checks
    // below.
    answers.storage->Disks.insert(answers.storage->Disks.begin(), second);
    const auto sections = pageSections(loadOf(answers), "en");
    // Guards the two card indices that follow.
    ASSERT_EQ(sections[2].cards.size(), 2u);
    EXPECT_EQ(sections[2].cards[0].title, "Disk 1 \xE2\x80\x94 1.8 TB (HDD)");
    EXPECT_EQ(sections[2].cards[1].title, "Disk 0 \xE2\x80\x94 476.9 GB (SSD)");
    EXPECT_EQ(sections[3].cards[0].title.substr(0, 8), "Ethernet");
}

}  // namespace
}  // namespace kv::hwconfig
