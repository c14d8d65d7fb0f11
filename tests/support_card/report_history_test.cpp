// The report's history section: what the window's ping rows recorded, after the sections
// of one run and without changing them, only once the window recorded a cycle.

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

#include "report_fixture.h"
#include "support_card/report.h"
#include "support_card/report_json.h"

namespace kv::support_card {
namespace {

using kv::services::LatencySummary;
using kv::services::RecentLatency;
using testing::Machine;

std::string reportWith(Machine& m, std::shared_ptr<RecentLatency> recent) {
    kv::services::SupportServices services = m.services();
    services.recentLatency = std::move(recent);
    return generateSupportEmailBody("en", services, "Windows version");
}

TEST(SupportReportHistory, AppendedAfterTheReportOfOneRunOnceTheWindowRecordedACycle) {
    const struct {
        const char* what;
        bool window;  // the report comes from an open window
        std::vector<LatencySummary> recorded;
        std::string section;  // what follows the report of one run
    } cases[] = {
        {"a single run has no history", false, {}, ""},
        {"a window before its first cycle", true, {}, ""},
        {"a window with history",
         true,
         {{"Microsoft", 200, 198, 18, 23, 61},
          {"Google", 200, 0, 0, 0, 0},
          {"Cloudflare", 1, 1, 9, 9, 9},
          {"Gateway", 0, 0, 0, 0, 0}},
         "=== Ping History (last 10 min) ===\r\n"
         "Microsoft: answered 198 of 200, min / avg / max 18 / 23 / 61 ms\r\n"
         "Google: answered 0 of 200\r\n"
         "Cloudflare: answered 1 of 1, min / avg / max 9 / 9 / 9 ms\r\n"
         "Gateway: no pings\r\n"
         "\r\n"},
    };
    Machine m;
    const std::string oneRun = reportWith(m, nullptr);
    for (const auto& c : cases) {
        std::shared_ptr<RecentLatency> recent;
        if (c.window) {
            recent = std::make_shared<RecentLatency>();
            recent->publish(c.recorded);
        }
        EXPECT_EQ(reportWith(m, recent), oneRun + c.section) << c.what;
    }
}

// The summaries are read when the report is prepared: the latest ones published.
TEST(SupportReportHistory, ReadsTheSummariesPublishedLast) {
    Machine m;
    auto recent = std::make_shared<RecentLatency>();
    recent->publish({{"Google", 1, 1, 30, 30, 30}});
    recent->publish({{"Google", 2, 2, 20, 25, 30}});
    const std::string text = reportWith(m, recent);
    EXPECT_EQ(testing::section(text, "=== Ping History (last 10 min) ==="),
              "=== Ping History (last 10 min) ===\r\n"
              "Google: answered 2 of 2, min / avg / max 20 / 25 / 30 ms\r\n"
              "\r\n");
}

// The JSON form stays the facts of one run: the window's history adds nothing to it.
TEST(SupportReportHistory, JsonFormIsTheSameWithOrWithoutHistory) {
    Machine m;
    kv::services::SupportServices services = m.services();
    const std::string oneRun = reportJson(gatherReportFacts(services)).dump();
    auto recent = std::make_shared<RecentLatency>();
    recent->publish({{"Microsoft", 3, 3, 1, 2, 3}});
    services.recentLatency = recent;
    const ReportFacts facts = gatherReportFacts(services);
    ASSERT_EQ(facts.recentLatency.size(), 1u) << "the facts carry the history";
    EXPECT_EQ(reportJson(facts).dump(), oneRun);
}

}  // namespace
}  // namespace kv::support_card
