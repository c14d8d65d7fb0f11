/*
 * Checks that the device card, the log record and the text report all present the same facts about
 * a device. A sample device is run through the functions that build each form, and the results are
 * compared with literal texts and with the fact list itself, whose entries point at members of the
 * device structure. Adding or reordering a fact therefore means updating the literal captions and
 * the report text here.
 */
#include "device_card/device_facts.h"

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>

namespace kv::device_card {
namespace {

// The caption key passed by the caller changes the second row only; the other captions depend on
// the language alone. An empty host name stays empty rather than becoming "N/A", and just the host
// name and serial number rows are monospaced.
TEST(DeviceRowsTest, CaptionsValuesAndMonospaceInBothLanguages) {
    kv::sysinfo::DeviceInfo info{"", "Debian GNU/Linux 12 (bookworm), 64 bit, 6.1.0", "N/A",
                                 "Model X", "N/A"};
    struct Case {
        std::string lang, osKey;
        std::array<std::string, 5> captions;
    } cases[] = {
        {"en", "device_windows_key", {"Hostname:", "Windows:", "Manufacturer:", "Model:", "S/N:"}},
        {"cs", "device_windows_key", {"Počítač:", "Windows:", "Výrobce:", "Model:", "S/N:"}},
        {"en",
         "device_os_key",
         {"Hostname:", "Operating system:", "Manufacturer:", "Model:", "S/N:"}},
        {"cs", "device_os_key", {"Počítač:", "Operační systém:", "Výrobce:", "Model:", "S/N:"}},
    };
    for (const auto& c : cases) {
        auto rows = deviceRows(info, c.lang, c.osKey);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].caption, c.captions[i]) << c.lang << " row " << i;
        }
        EXPECT_EQ(rows[0].value, "");
        EXPECT_EQ(rows[1].value, info.WindowsVersion);
        EXPECT_EQ(rows[4].value, "N/A");
        EXPECT_TRUE(rows[0].mono);
        EXPECT_FALSE(rows[1].mono);
        EXPECT_FALSE(rows[2].mono);
        EXPECT_FALSE(rows[3].mono);
        EXPECT_TRUE(rows[4].mono);
    }
}

// The list names each fact once: a caption, a log field and a report caption of its own,
// the operating-system row taking the platform's captions.
TEST(DeviceFactsTest, EveryFactHasItsOwnCaptionFieldAndReportLine) {
    std::set<std::string_view> captions, fields, reportCaptions;
    int platformRows = 0;
    for (const DeviceFact& fact : deviceFacts()) {
        // The value is a pointer to a member, which the row test below applies to a device, so
        // null would be undefined behaviour there.
        ASSERT_NE(fact.value, nullptr);
        EXPECT_TRUE(fields.insert(fact.logField).second) << fact.logField;
        // An empty caption key marks the row whose captions come from the caller. Its report
        // caption must be empty too, and it skips the uniqueness checks below.
        if (fact.captionKey.empty()) {
            EXPECT_TRUE(fact.reportCaption.empty()) << fact.logField;
            ++platformRows;
            continue;
        }
        EXPECT_TRUE(captions.insert(fact.captionKey).second) << fact.captionKey;
        EXPECT_TRUE(reportCaptions.insert(fact.reportCaption).second) << fact.reportCaption;
    }
    EXPECT_EQ(platformRows, 1);
}

// The card's rows, the record and the report lines follow the same list in the same order.
TEST(DeviceFactsTest, RowsRecordAndReportLinesFromOneList) {
    const kv::sysinfo::DeviceInfo info{"PC-1", "Windows 11 Pro", "Acme", "M1", "SN-1"};
    const auto rows = deviceRows(info, "en", "device_windows_key");
    const kv::logging::Fields fields = deviceLogFields(info);
    // Fatal on a mismatch, because the loop uses one index for both the rows and the list.
    ASSERT_EQ(rows.size(), deviceFacts().size());
    EXPECT_EQ(fields.size(), deviceFacts().size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const DeviceFact& fact = deviceFacts()[i];
        EXPECT_EQ(rows[i].value, info.*fact.value) << i;
        EXPECT_EQ(fields.at(std::string(fact.logField)), kv::logging::Value(info.*fact.value)) << i;
    }
    // The callback wraps what it receives in angle brackets, so the expected text shows that
    // values pass through it and captions do not. The second argument fills in the
    // operating-system caption.
    const std::string report = deviceReportLines(info, "Windows version", [](std::string_view v) {
        std::string marked(1, '<');
        marked += v;
        marked += '>';
        return marked;
    });
    EXPECT_EQ(report,
              "Hostname: <PC-1>\r\nWindows version: <Windows 11 Pro>\r\nManufacturer: "
              "<Acme>\r\nModel: <M1>\r\nSerial number: <SN-1>\r\n");
}

}  // namespace
}  // namespace kv::device_card
