/*
 * Checks what loadInventories returns and what it logs, using prepared answers in place of the
 * real inventories. Each test runs one load with a FakeInventories and a LogCapture, then compares
 * the fake's calls, the results and the captured records. The order of the records differs from
 * the order of the calls: storage is asked before the adapters but logged after them, so
 * records[2] is the adapters and records[3] the storage.
 */
#include "hwconfig/inventory_load.h"

#include <gtest/gtest.h>

#include "fake_inventories.h"
#include "support/log_capture.h"

namespace kv::hwconfig {
namespace {

using kv::services::testing::FakeInventories;
using kv::services::testing::InventoryAnswers;
using kv::services::testing::sampleAnswers;
using kv::testing::LogCapture;

TEST(InventoryLoadTest, AsksTheFourInventoriesInOrderAndLogsFourRecords) {
    FakeInventories fake;
    LogCapture log;
    const LoadResult r = loadInventories(fake, log.logger());
    EXPECT_EQ(fake.calls(), (std::vector<std::string>{"cpu", "memory", "storage", "adapters"}));
    EXPECT_EQ(log.events(), (std::vector<std::string>{"cpu_info", "memory_info",
                                                      "hwconfig_adapters", "storage_info"}));
    // The results are read through -> below, which needs them to hold a value.
    ASSERT_TRUE(r.cpu.ok() && r.memory.ok() && r.storage.ok() && r.adapters.ok());
    EXPECT_EQ(r.adapters->size(), 2u);

    const auto records = log.records();
    for (const auto& record : records) {
        EXPECT_EQ(record.at("level"), "info");
        EXPECT_FALSE(record.contains("error"));
        EXPECT_EQ(record.at("request_id").get<std::string>().size(), 36u);
    }
    const auto& cpu = records[0];
    EXPECT_EQ(cpu.at("name"), "12th Gen Intel(R) Core(TM) i5-1245U");
    EXPECT_EQ(cpu.at("cores"), 10);
    EXPECT_EQ(cpu.at("current_clock_mhz"), 2112);
    EXPECT_EQ(cpu.at("virtualization"), true);
    EXPECT_EQ(cpu.at("performance_cores"), 2);
    EXPECT_EQ(cpu.at("efficiency_cores"), 8);

    const auto& memory = records[1];
    EXPECT_EQ(memory.at("total"), "16 GB");
    // 16 x 1024^3, the same amount that the "total" field gives as text.
    EXPECT_EQ(memory.at("total_bytes"), 17179869184u);
    EXPECT_EQ(memory.at("module_count"), 2);
    // Comparing the whole array also fixes the set of fields: a module entry that gained, say, a
    // serial number would fail here.
    EXPECT_EQ(memory.at("modules"), nlohmann::json::parse(R"([
                {"capacity":"8 GB","capacity_bytes":8589934592,"device_locator":"Controller0-ChannelA","speed_mhz":3200,"type":"DDR4"},
                {"capacity":"8 GB","capacity_bytes":8589934592,"device_locator":"Controller1-ChannelA","speed_mhz":3200,"type":"DDR4"}])"));

    const auto& storage = records[3];
    EXPECT_EQ(storage.at("disk_count"), 1);
    const auto& disk = storage.at("disks").at(0);
    EXPECT_EQ(disk.at("capacity"), "476.9 GB");
    EXPECT_EQ(disk.at("interface"), "NVMe");
    EXPECT_EQ(disk.at("volumes"),
              nlohmann::json::parse(R"([{"filesystem":"NTFS","letter":"C:","size":"475.9 GB"},
                                        {"filesystem":"NTFS","letter":"D:","size":"1 GB"}])"));

    const auto& adapters = records[2];
    EXPECT_EQ(adapters.at("count"), 2);
    EXPECT_EQ(adapters.at("adapters").at(1),
              nlohmann::json::parse(R"({"description":"Intel(R) Wi-Fi 6E AX211 160MHz",
                "friendly_name":"Wi-Fi","interface_type":"WiFi","mac":"AC-DE-48-00-11-22",
                "status":"Down"})"));
}

// Two of the four inventories fail, one at the start and one at the end of the call order, and the
// other two must come through untouched.
TEST(InventoryLoadTest, EachFailureStaysWithItsOwnRecord) {
    InventoryAnswers answers = sampleAnswers();
    // The %w takes the text of the inner error, so the log shows "WMI Win32_Processor query
    // failed: access denied".
    answers.cpu = Error::wrap("WMI Win32_Processor query failed: %w", Error("access denied"));
    answers.adapters = Error("GetAdaptersAddresses buffer overflow");
    FakeInventories fake(answers);
    LogCapture log;
    const LoadResult r = loadInventories(fake, log.logger());
    EXPECT_FALSE(r.cpu.ok());
    EXPECT_TRUE(r.memory.ok());
    EXPECT_EQ(fake.calls().size(), 4u) << "a failure does not stop the others";

    const auto records = log.records();
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0].at("level"), "info") << "failures are logged at info level";
    EXPECT_EQ(records[0].at("error"), "WMI Win32_Processor query failed: access denied");
    // A failed record carries the error in place of its data fields, not next to empty ones.
    EXPECT_FALSE(records[0].contains("name"));
    EXPECT_FALSE(records[1].contains("error"));
    EXPECT_EQ(records[2].at("error"), "GetAdaptersAddresses buffer overflow");
    EXPECT_FALSE(records[2].contains("count"));
}

TEST(InventoryLoadTest, ProcessorWithoutHybridCoresHasNoCoreSplitFields) {
    InventoryAnswers answers = sampleAnswers();
    answers.cpu->PerformanceCores = 0;
    answers.cpu->EfficiencyCores = 0;
    // An empty answer is a success, not an error. It must be logged as a count of 0 with an empty
    // array, so the field is there even when nothing was found.
    answers.storage = sysinfo::StorageInfo{};
    answers.adapters = std::vector<netdiag::AdapterDetail>{};
    FakeInventories fake(answers);
    LogCapture log;
    // This test looks at the log alone, so the result is dropped explicitly.
    static_cast<void>(loadInventories(fake, log.logger()));
    const auto records = log.records();
    ASSERT_EQ(records.size(), 4u);
    EXPECT_FALSE(records[0].contains("performance_cores"));
    EXPECT_FALSE(records[0].contains("efficiency_cores"));
    EXPECT_EQ(records[3].at("disk_count"), 0);
    EXPECT_EQ(records[3].at("disks"), nlohmann::json::array());
    EXPECT_EQ(records[2].at("count"), 0);
    EXPECT_EQ(records[2].at("adapters"), nlohmann::json::array());
}

}  // namespace
}  // namespace kv::hwconfig
