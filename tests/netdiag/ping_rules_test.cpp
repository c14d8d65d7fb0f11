#include <string>

#include <gtest/gtest.h>

#include "fixture.h"
#include "netdiag/ping.h"
#include "netdiag/ping_rules.h"
#include "netdiag/tool_run.h"

namespace kv::netdiag {
namespace {

using platform::ProcessOutput;

TEST(PingOutput, WindowsDialect) {
    struct Case {
        const char* fixture;
        std::optional<long long> ms;
    };
    const Case cases[] = {
        {"ping_win_ok.txt", 3},
        {"ping_win_zero.txt", 0},          // "Average = 0ms" is a success with zero
        {"ping_win_replies_only.txt", 1},  // first reply line, "time<1ms"
        {"ping_win_czech.txt", std::nullopt},
        {"ping_linux_ok.txt", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(windowsPingMilliseconds(test::readFixture(c.fixture)), c.ms) << c.fixture;
    }
    // A number beyond 64 bits fails the conversion; the reply line decides.
    EXPECT_EQ(windowsPingMilliseconds("time=5ms\nAverage = 99999999999999999999ms"), 5);
    EXPECT_EQ(windowsPingMilliseconds("Average = 99999999999999999999ms"), std::nullopt);
}

TEST(PingOutput, LinuxDialect) {
    struct Case {
        const char* fixture;
        std::optional<long long> ms;
    };
    const Case cases[] = {
        {"ping_linux_ok.txt", 0},             // 0.045 ms truncated
        {"ping_linux_slow.txt", 151},         // 151.873 truncated, not rounded
        {"ping_linux_replies_only.txt", 12},  // first reply line
        {"ping_win_ok.txt", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(linuxPingMilliseconds(test::readFixture(c.fixture)), c.ms) << c.fixture;
    }
    EXPECT_EQ(linuxPingMilliseconds("3 packets transmitted, 0 received, 100% packet loss, "
                                    "time 2041ms\n"),
              std::nullopt);
}

TEST(PingArguments, BothPlatforms) {
    EXPECT_EQ(windowsPingArguments("10.0.0.1"),
              (std::vector<std::string>{"-n", "3", "-w", "2000", "10.0.0.1"}));
    EXPECT_EQ(linuxPingArguments("dc01.corp"),
              (std::vector<std::string>{"-c", "3", "-W", "2", "dc01.corp"}));
}

TEST(PingResultFromRun, SuccessFailureAndMissingTime) {
    const PingTarget target{"GW (10.0.0.1)", "10.0.0.1"};

    PingResult ok =
        pingResultFromRun(target, ProcessOutput{test::readFixture("ping_win_ok.txt"), "", 0},
                          &windowsPingMilliseconds);
    EXPECT_TRUE(ok.Success);
    EXPECT_EQ(ok.AvgRTT.count(), 3);
    EXPECT_FALSE(ok.LastError.has_value());
    EXPECT_EQ(ok.Target.Name, "GW (10.0.0.1)");
    EXPECT_EQ(ok.Target.Host, "10.0.0.1");

    // A non-zero exit fails whatever the output says.
    PingResult exit1 =
        pingResultFromRun(target, ProcessOutput{test::readFixture("ping_win_ok.txt"), "", 1},
                          &windowsPingMilliseconds);
    EXPECT_FALSE(exit1.Success);
    EXPECT_EQ(exit1.AvgRTT.count(), 0);
    ASSERT_TRUE(exit1.LastError.has_value());
    EXPECT_EQ(exit1.LastError->text(), "exit status 1");
    EXPECT_TRUE(exit1.LastError->has(kExitStatus));

    PingResult notStarted = pingResultFromRun(
        target, Result<ProcessOutput>(Error("exec: \"ping\": not found", "start_failed")),
        &windowsPingMilliseconds);
    EXPECT_FALSE(notStarted.Success);
    ASSERT_TRUE(notStarted.LastError.has_value());
    EXPECT_TRUE(notStarted.LastError->has("start_failed"));

    PingResult czech =
        pingResultFromRun(target, ProcessOutput{test::readFixture("ping_win_czech.txt"), "", 0},
                          &windowsPingMilliseconds);
    EXPECT_FALSE(czech.Success);
    EXPECT_EQ(czech.AvgRTT.count(), 0);
    ASSERT_TRUE(czech.LastError.has_value());
    EXPECT_TRUE(czech.LastError->has(kNoResponseTime));
}

TEST(AzureADEndpoints, ThreeFixedTargetsInOrder) {
    std::vector<PingTarget> endpoints = AzureADEndpoints();
    ASSERT_EQ(endpoints.size(), 3u);
    EXPECT_EQ(endpoints[0].Name, "Microsoft Login");
    EXPECT_EQ(endpoints[0].Host, "login.microsoftonline.com");
    EXPECT_EQ(endpoints[1].Name, "Microsoft Authentication");
    EXPECT_EQ(endpoints[2].Name, "Azure AD SSO");
    for (const PingTarget& t : endpoints) {
        EXPECT_FALSE(t.Host.empty());
        EXPECT_EQ(t.Host.find(' '), std::string::npos);
    }
}

}  // namespace
}  // namespace kv::netdiag
