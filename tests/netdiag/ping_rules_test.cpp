/*
 * Checks the parts of the ping feature that need no process: reading a time from captured output,
 * building the argument lists, vetting a host and turning a finished run into a PingResult. Output
 * comes from fixture files or literals, and ranWith wraps it as a ToolRun with or without a
 * failure. The result tests pass the Windows parser as a function pointer, so run handling and
 * output dialect are checked separately. The last test pins the fixed list of Azure AD targets.
 */
#include <string>

#include <gtest/gtest.h>

#include "common/text.h"
#include "fixture.h"
#include "netdiag/ping.h"
#include "netdiag/ping_rules.h"

namespace kv::netdiag {
namespace {

using platform::ProcessOutput;
using platform::ToolRun;

// A run that printed `output` and ended as `failure` says.
ToolRun ranWith(const std::string& output, std::optional<Error> failure = std::nullopt) {
    // The exit code is 1 for a failure of whatever kind, including the time limit and the failed
    // start below; those cases differ only in the Error that goes with it.
    return ToolRun{ProcessOutput{output, "", failure ? 1 : 0, false}, std::move(failure)};
}

TEST(PingOutput, WindowsDialect) {
    struct Case {
        const char* fixture;
        // No value means that no time was found, which must stay distinct from 0, a real answer
        // for a reply faster than a millisecond.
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
    // With no reply line to fall back on, the number that does not fit gives no value at all, not
    // a clamped one.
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
    // The loss summary has "time" followed by a space, not "=", and is the total duration of the
    // run; taking it for a reply would report 2041 ms for a host that never answered.
    EXPECT_EQ(linuxPingMilliseconds("3 packets transmitted, 0 received, 100% packet loss, "
                                    "time 2041ms\n"),
              std::nullopt);
}

TEST(PingArguments, BothPlatforms) {
    EXPECT_EQ(windowsPingArguments("10.0.0.1"),
              (std::vector<std::string>{"-n", "3", "-w", "2000", "10.0.0.1"}));
    // Linux ping takes -W in seconds where Windows takes -w in milliseconds, so 2 and 2000 are the
    // same wait. The "--" ends the options, so whatever follows is read as the host.
    EXPECT_EQ(linuxPingArguments("dc01.corp"),
              (std::vector<std::string>{"-c", "3", "-W", "2", "--", "dc01.corp"}));
}

TEST(PingHost, NamesAndAddressesPassAnythingElseIsRefused) {
    const std::string label63(63, 'a');
    // Three labels of 63, three dots and 61 more letters make 189 + 3 + 61 = 253. Adding "b" below
    // gives 254 characters while the last label is still only 62 long, so that row can fail only
    // on the total length; label63 + "a" breaks only the 63-letter limit of a label.
    const std::string long253 =
        label63 + "." + label63 + "." + label63 + "." + std::string(61, 'b');
    struct Case {
        std::string host;
        bool allowed;
    };
    const Case cases[] = {
        {"dc01.corp.example.com", true},
        {"DC01-b.Corp.example.com.", true},  // one final dot: the root
        {"localhost", true},
        {"10.0.0.1", true},
        {"2001:db8::1", true},
        {"8.8.8.8", true},
        {label63 + ".example", true},
        {long253, true},
        // Options in disguise: a DNS answer or a configuration value starting with "-".
        {"-x", false},
        {"-fs65000", false},
        {"dc01.-x", false},
        {"/t", false},
        {"", false},
        {".", false},
        {"a..b", false},
        {".corp", false},
        {"dc01 corp", false},
        {"dc01\ncorp", false},
        {"dc01_x.corp", false},
        {"dc01.corp..", false},
        {label63 + "a.example", false},
        {long253 + "b", false},
        {"d\xC3\xA9.example", false},  // not an IDN in its A-label form
    };
    for (const Case& c : cases) {
        const Status s = checkPingHost(c.host);
        EXPECT_EQ(s.ok(), c.allowed) << c.host;
        if (!s.ok()) {
            EXPECT_TRUE(s.error().has(kNotAHostName));
            // The expected text goes through the same quote(), so this pins the wording around the
            // host but not how a line feed or a non-ASCII byte is shown.
            EXPECT_EQ(s.error().text(), "not a host name or IP address: " + quote(c.host));
        }
    }
}

TEST(PingResultFromRun, SuccessFailureAndMissingTime) {
    const PingTarget target{"GW (10.0.0.1)", "10.0.0.1"};

    PingResult ok = pingResultFromRun(target, ranWith(test::readFixture("ping_win_ok.txt")),
                                      &windowsPingMilliseconds);
    EXPECT_TRUE(ok.Success);
    EXPECT_EQ(ok.AvgRTT.count(), 3);
    EXPECT_FALSE(ok.LastError.has_value());
    EXPECT_EQ(ok.Target.Name, "GW (10.0.0.1)");
    EXPECT_EQ(ok.Target.Host, "10.0.0.1");

    // A failed run fails whatever the output says, with the tool's failure.
    const struct {
        Error failure;
        std::string_view code;
    } failures[] = {
        {Error("exit status 1", std::string(platform::kExitStatus)), platform::kExitStatus},
        {Error("time limit of 10s passed", std::string(platform::kTimeLimitPassed)),
         platform::kTimeLimitPassed},
        {Error("exec: \"ping\": not found", std::string(platform::kStartFailed)),
         platform::kStartFailed},
    };
    for (const auto& f : failures) {
        // The output holds a valid average of 3 ms, so a time of 0 here proves that the failure is
        // looked at before the parsed text.
        PingResult failed =
            pingResultFromRun(target, ranWith(test::readFixture("ping_win_ok.txt"), f.failure),
                              &windowsPingMilliseconds);
        EXPECT_FALSE(failed.Success);
        EXPECT_EQ(failed.AvgRTT.count(), 0);
        ASSERT_TRUE(failed.LastError.has_value());
        EXPECT_EQ(failed.LastError->text(), f.failure.text());
        EXPECT_TRUE(failed.LastError->has(f.code));
    }

    // This run itself succeeded; the error arises because the parser finds no time in the Czech
    // output, and it has its own code to tell it from a failed tool.
    PingResult czech = pingResultFromRun(target, ranWith(test::readFixture("ping_win_czech.txt")),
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
        // Each display name above contains a space, so swapping Name and Host in an entry would be
        // caught here.
        EXPECT_EQ(t.Host.find(' '), std::string::npos);
    }
}

}  // namespace
}  // namespace kv::netdiag
