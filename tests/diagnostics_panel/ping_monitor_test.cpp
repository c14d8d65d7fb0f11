/*
 * Checks how ping results become row texts, levels and log records. runPingCycle asks a
 * FakeNetwork for the gateway and pings the fixed targets plus the gateway, if there is one;
 * pingRows and pingCycleFields then turn that one cycle into what is shown and what is logged. Two
 * scales are at work and must not be mixed: rowLevel rates a single answer more strictly than
 * overallPingLevel rates the cycle. The last tests cover PingLogGate, whose memory of the previous
 * level has to outlast single cycles and hold up when several threads use it.
 */
#include "diagnostics_panel/ping_monitor.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "fake_network.h"
#include "support/log_capture.h"

namespace kv::diagnostics_panel {
namespace {

using namespace std::chrono_literals;
using kv::netdiag::PingResult;
using kv::services::testing::FakeNetwork;

using kv::services::testing::answered;

// Both kinds of failure have Success false; only LastError sets them apart, and rowText turns it
// into "error" or, without it, "no response".
PingResult failed(bool withError) {
    PingResult r;
    if (withError) {
        r.LastError = kv::Error("exit status 1");
    }
    return r;
}

// The pairs 49/50 and 149/150 pin the limits: 50 ms is already yellow and 150 ms already red. Long
// times stay in milliseconds, so 2300 ms is not turned into seconds, and the language changes only
// the words for a failure.
TEST(PingRowTest, RowLevelAndTextOnTheRowScale) {
    const struct {
        PingResult result;
        statusLevel level;
        const char* en;
        const char* cs;
    } cases[] = {
        {answered(0ms), statusGreen, "0 ms", "0 ms"},
        {answered(49ms), statusGreen, "49 ms", "49 ms"},
        {answered(50ms), statusYellow, "50 ms", "50 ms"},
        {answered(149ms), statusYellow, "149 ms", "149 ms"},
        {answered(150ms), statusRed, "150 ms", "150 ms"},
        {answered(2300ms), statusRed, "2300 ms", "2300 ms"},
        {failed(true), statusRed, "error", "chyba"},
        {failed(false), statusRed, "no response", "bez odezvy"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rowLevel(c.result), c.level) << c.en;
        EXPECT_EQ(rowText(c.result, "en"), c.en);
        EXPECT_EQ(rowText(c.result, "cs"), c.cs);
    }
}

// Here 149 ms is still green and 150 ms only yellow, whereas a row with 60 ms is yellow by itself.
// A single failure makes the whole cycle red even next to a slow answer, and an empty list counts
// as green.
TEST(PingRowTest, OverallLevelOnItsOwnScale) {
    const struct {
        std::vector<PingResult> results;
        statusLevel level;
    } cases[] = {
        {{answered(60ms), answered(60ms), answered(60ms), answered(60ms)}, statusGreen},
        {{answered(149ms), answered(10ms), answered(10ms)}, statusGreen},
        {{answered(150ms), answered(10ms), answered(10ms)}, statusYellow},
        {{answered(10ms), failed(true), answered(10ms), answered(10ms)}, statusRed},
        {{answered(500ms), answered(10ms), failed(false)}, statusRed},
        {{}, statusGreen},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(overallPingLevel(c.results), c.level) << c.results.size();
    }
}

TEST(PingCycleTest, PingsTheFourTargetsInOrderAndNamesTheGateway) {
    FakeNetwork fake(0ms);
    fake.change([](kv::services::testing::FakeAnswers& a) {
        // The gateway is missing from the list on purpose of the case: it falls back to the
        // general pingTime of 1 ms set below.
        a.pingTimes = {{"8.8.8.8", 20ms},
                       {"1.1.1.1", 80ms},
                       {std::string(kv::services::kMicrosoftHost), 200ms}};
        a.pingTime = 1ms;
    });
    const PingCycle cycle = runPingCycle(fake);
    // The next two lines read through the optional, so the test has to stop here if it is empty.
    ASSERT_TRUE(cycle.gateway.has_value());
    EXPECT_EQ(cycle.gateway->Name, "GW (10.20.0.1)");
    EXPECT_EQ(cycle.gateway->Host, "10.20.0.1");
    const char* hosts[] = {"www.microsoft.com", "8.8.8.8", "1.1.1.1", "10.20.0.1"};
    const char* names[] = {"Microsoft", "Google", "Cloudflare", "GW (10.20.0.1)"};
    // Results are found by position, and the row constants used below rely on this order.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(cycle.results[i].Target.Host, hosts[i]);
        EXPECT_EQ(cycle.results[i].Target.Name, names[i]);
    }
    EXPECT_EQ(fake.calls("PingOnce"), 4);
    EXPECT_EQ(fake.calls("DefaultGatewayIP"), 1);
    // The same 200 ms gives a yellow cycle here and a red Microsoft row below, since each uses its
    // own scale.
    EXPECT_EQ(cycle.level, statusYellow) << "200 ms for Microsoft";

    const auto rows = pingRows(cycle, "en");
    EXPECT_EQ(rows[rowMicrosoft].level, statusRed);
    EXPECT_EQ(rows[rowGoogle].level, statusGreen);
    EXPECT_EQ(rows[rowCloudflare].level, statusYellow);
    // The row spells out "Gateway" where the ping target is named "GW", so the two names can't be
    // compared with each other.
    EXPECT_EQ(rows[rowGateway].name, "Gateway (10.20.0.1)");
    EXPECT_EQ(rows[rowGateway].value, "1 ms");
}

TEST(PingCycleTest, WithoutGatewayThreeTargetsDecideAndTheRowSaysNotDetected) {
    // Both a failed look-up and an empty address must end as "no gateway"; testing for an error
    // alone would let the second case ping an empty address.
    const struct {
        Result<kv::IPAddress> gateway;
    } cases[] = {
        {kv::Error("default gateway not found")},
        {kv::IPAddress()},  // a look-up without error and without an address
    };
    for (const auto& c : cases) {
        FakeNetwork fake(0ms);
        fake.change([&](kv::services::testing::FakeAnswers& a) {
            a.gateway = c.gateway;
            a.pingTime = 100ms;
        });
        const PingCycle cycle = runPingCycle(fake);
        EXPECT_FALSE(cycle.gateway.has_value());
        EXPECT_EQ(fake.calls("PingOnce"), 3) << "no ping for a missing gateway";
        // The fourth result keeps its unsuccessful default. Counting it would turn the cycle red,
        // so the level has to come from the other three, which at 100 ms are green.
        EXPECT_FALSE(cycle.results[rowGateway].Success);
        EXPECT_EQ(cycle.level, statusGreen) << "the gateway does not count";

        const auto rows = pingRows(cycle, "cs");
        EXPECT_EQ(rows[rowGateway].name, "Gateway");
        EXPECT_EQ(rows[rowGateway].value, "nedetekováno");
        EXPECT_EQ(rows[rowGateway].level, statusRed);
        const auto fields = pingCycleFields(cycle);
        // gateway_success is false for a missing gateway as well as for a silent one;
        // gateway_configured tells the two apart.
        EXPECT_EQ(fields.at("gateway_configured"), kv::logging::Value(false));
        EXPECT_EQ(fields.at("gateway_success"), kv::logging::Value(false));
        EXPECT_EQ(fields.at("ping_status"), kv::logging::Value("good"));
    }
}

TEST(PingCycleTest, InitialRowsBeforeAnyCycle) {
    auto rows = initialPingRows(*kv::IPAddress::parse("192.168.1.1"), "en");
    for (const auto& row : rows) {
        EXPECT_EQ(row.level, statusUnknown);
        EXPECT_EQ(row.value, "…");
    }
    EXPECT_EQ(rows[rowGateway].name, "Gateway (192.168.1.1)");
    // Before a cycle a missing gateway is grey, while after one the same "not detected" row is
    // red.
    rows = initialPingRows(kv::Error("default gateway not found"), "en");
    EXPECT_EQ(rows[rowGateway].name, "Gateway");
    EXPECT_EQ(rows[rowGateway].value, "not detected");
    EXPECT_EQ(rows[rowGateway].level, statusUnknown);
}

TEST(PingCycleTest, GoogleFailingMakesTheCycleBadInItsRecord) {
    FakeNetwork fake(0ms);
    fake.change([](kv::services::testing::FakeAnswers& a) { a.silentHosts = {"8.8.8.8"}; });
    const PingCycle cycle = runPingCycle(fake);
    EXPECT_EQ(cycle.level, statusRed);
    EXPECT_EQ(pingRows(cycle, "en")[rowGoogle].value, "error");
    // The whole field set is compared, so an added or missing field fails the test too.
    const kv::logging::Fields want = {
        {"ping_status", "bad"},       {"microsoft_success", true},  {"google_success", false},
        {"cloudflare_success", true}, {"gateway_configured", true}, {"gateway_success", true},
    };
    EXPECT_EQ(pingCycleFields(cycle), want);
}

TEST(PingLogGateTest, LogsTheFirstLevelAndEveryChangeOnly) {
    kv::testing::LogCapture log;
    PingLogGate gate;
    PingCycle cycle;
    // The gate compares with the previous level only. The seven cycles give four records: the
    // first green, the red, the return to green, which is logged again, and the yellow.
    const statusLevel levels[] = {statusGreen, statusGreen, statusGreen, statusRed,
                                  statusRed,   statusGreen, statusYellow};
    for (statusLevel level : levels) {
        cycle.level = level;
        logPingCycleIfChanged(cycle, gate, log.logger());
    }
    std::vector<std::string> logged;
    for (const auto& record : log.records("ping_cycle")) {
        logged.push_back(record.at("ping_status"));
    }
    EXPECT_EQ(logged, (std::vector<std::string>{"good", "bad", "good", "fair"}));
}

// Runs 16 × 200 = 3200 calls with one level, of which a single one may write. Comparing and
// storing the level must be one step in the gate: if two threads both saw the old level before
// either stored the new one, both would write.
TEST(PingLogGateTest, OverlappingCyclesNeverLogTheSameUnchangedLevelTwice) {
    PingLogGate gate;
    std::atomic<int> written{0};
    std::vector<std::thread> cycles;
    for (int i = 0; i < 16; ++i) {
        cycles.emplace_back([&] {
            for (int j = 0; j < 200; ++j) {
                gate.logIfChanged(statusYellow, [&] { ++written; });
            }
        });
    }
    // All threads must have ended before the count is read and before the gate they refer to goes
    // out of scope.
    for (auto& t : cycles) {
        t.join();
    }
    EXPECT_EQ(written.load(), 1);
}

}  // namespace
}  // namespace kv::diagnostics_panel
