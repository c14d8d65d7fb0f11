// Linux command lines of `ping` and `iw`, checked with stand-ins first on the search path.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fixture.h"
#include "netdiag/network_platform.h"
#include "netdiag/ping.h"
#include "netdiag/ping_rules.h"
#include "support/standin.h"

namespace kv::netdiag {
namespace {

using test::StandInTools;

using Calls = std::vector<std::vector<std::string>>;

TEST_F(StandInTools, IputilsPingCommandLineAndSummary) {
    standins.out("ping", test::readFixture("ping_linux_slow.txt"));
    PingResult r = PingOnce({"DC", "dc01.corp.example.com"});
    EXPECT_TRUE(r.Success);
    EXPECT_EQ(r.AvgRTT.count(), 151);
    EXPECT_EQ(standins.commandLines(),
              (Calls{{"ping", "-c", "3", "-W", "2", "--", "dc01.corp.example.com"}}));

    // iputils exits 1 when no reply came back.
    standins.exit("ping", 1);
    standins.out("ping", test::readFixture("ping_linux_replies_only.txt"));
    PingResult lost = PingOnce({"DC", "10.0.0.1"});
    EXPECT_FALSE(lost.Success);
    ASSERT_TRUE(lost.LastError.has_value());
    EXPECT_EQ(lost.LastError->text(), "exit status 1");
}

TEST_F(StandInTools, AHostThatIsAnOptionStartsNoPing) {
    // An SRV answer naming "-x" as its controller: refused before ping starts.
    standins.out("ping", test::readFixture("ping_linux_slow.txt"));
    for (const char* host : {"-x", "-fs65000", "dc01 -c 999"}) {
        PingResult r = PingOnce({"DC", host});
        EXPECT_FALSE(r.Success) << host;
        ASSERT_TRUE(r.LastError.has_value());
        EXPECT_TRUE(r.LastError->has(kNotAHostName)) << r.LastError->text();
        EXPECT_EQ(r.Target.Host, host);
    }
    EXPECT_TRUE(standins.calls().empty());
}

TEST_F(StandInTools, IwDevLink) {
    standins.out("iw", test::readFixture("iw_link_connected.txt"));
    WifiLink link = currentWifiInfo("wlp2s0");
    EXPECT_EQ(link.ssid, "Office-Net");
    EXPECT_EQ(link.receiveRate, "866.7");
    EXPECT_EQ(standins.commandLines(), (Calls{{"iw", "dev", "wlp2s0", "link"}}));

    standins.exit("iw", 237);  // no such device
    EXPECT_EQ(currentWifiInfo("wlp9s0").ssid, "");
}

}  // namespace
}  // namespace kv::netdiag
