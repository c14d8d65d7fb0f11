// The network facts of the machine the tests run on, checked against what `ip`, sysfs
// and resolv.conf say; and every operation inside a network namespace without any route.
// Nothing here sends traffic except to loopback or inside namespaces the tests create.

#include <unistd.h>

#include <filesystem>

#include <chrono>
#include <fstream>
#include <future>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/text.h"
#include "netdiag/dc.h"
#include "netdiag/dns.h"
#include "netdiag/network.h"
#include "netdiag/ping.h"
#include "platform/process.h"
#include "support/files.h"

namespace kv::netdiag {
namespace {

using Clock = std::chrono::steady_clock;

using kv::testsupport::readFile;

// The word after `key` in a line of `ip` output.
std::string wordAfter(std::string_view line, std::string_view key) {
    std::vector<std::string_view> words = splitAll(line, " ");
    // Stops one word before the end, so a key that closes the line gives an empty string, just as
    // an absent key does. Writing i + 1 on the left also keeps an empty list from wrapping below
    // zero.
    for (std::size_t i = 0; i + 1 < words.size(); ++i) {
        if (words[i] == key) {
            return std::string(words[i + 1]);
        }
    }
    return {};
}

// via is empty when the destination is reached without a gateway, because ip then prints no "via"
// word.
struct RouteToInternet {
    std::string via;
    std::string dev;
    std::string src;
};

// What the kernel would use for 8.8.8.8 (a route look-up; nothing is sent).
std::optional<RouteToInternet> routeToInternet() {
    auto run = platform::runProcess("ip", {"-o", "route", "get", "8.8.8.8"});
    // A command that could not be started and one that ended with an error both count as having no
    // route.
    if (!run.ok() || run->exitCode != 0) {
        return std::nullopt;
    }
    std::string line(trimSpace(run->out));
    return RouteToInternet{wordAfter(line, "via"), wordAfter(line, "dev"), wordAfter(line, "src")};
}

// This is a macro because GTEST_SKIP returns from the function it stands in, which has to be the
// test body. It also declares the optional there under the name passed in, so the rest of the test
// can dereference it.
#define REQUIRE_ROUTE(route)                                                               \
    auto route = routeToInternet();                                                        \
    if (!route) {                                                                          \
        GTEST_SKIP() << "this machine has no route to the Internet (ip route get 8.8.8.8 " \
                        "fails), so there is no outbound interface to check";              \
    }

// The kernel's own choice of source address is the reference: the address must equal it, and the
// prefix and hardware address are then read for the device of that same route.
TEST(MachineNetwork, OutboundAddressPrefixAndHardwareAddress) {
    REQUIRE_ROUTE(route);
    Result<IPAddress> ip = OutboundIP();
    ASSERT_TRUE(ip.ok()) << ip.error().text();
    EXPECT_EQ(ip->toString(), route->src);

    Result<OutboundInterfaceInfo> info = GetOutboundInterfaceInfo();
    ASSERT_TRUE(info.ok());
    EXPECT_EQ(info->IP.toString(), route->src);

    // An interface can hold several IPv4 addresses, one per output line, so the loop below looks
    // for the line of the route's source address.
    auto addr = platform::runProcess("ip", {"-o", "-4", "addr", "show", "dev", route->dev});
    ASSERT_TRUE(addr.ok());
    std::string prefix;
    for (std::string_view line : splitLines(addr->out)) {
        std::string inet = wordAfter(line, "inet");
        if (inet.rfind(route->src + "/", 0) == 0) {
            prefix = inet.substr(route->src.size() + 1);
        }
    }
    // Compared as text, so a source address that was not found in the output leaves prefix empty
    // and fails here.
    EXPECT_EQ(std::to_string(info->MaskBits), prefix);

    std::string mac(trimSpace(readFile("/sys/class/net/" + route->dev + "/address")));
    // A device without a real hardware address shows zeros in sysfs, where an empty text is
    // expected.
    if (mac == "00:00:00:00:00:00") {
        mac.clear();
    }
    EXPECT_EQ(info->HardwareAddr, mac);
}

TEST(MachineNetwork, DefaultGatewayOfTheOutboundInterface) {
    REQUIRE_ROUTE(route);
    Result<IPAddress> gw = DefaultGatewayIP();
    // A default route can name a device and no gateway; the exact error is then the expected
    // answer.
    if (route->via.empty()) {
        ASSERT_FALSE(gw.ok());
        EXPECT_EQ(gw.error().text(), "adapter has no gateway");
    } else {
        ASSERT_TRUE(gw.ok()) << gw.error().text();
        EXPECT_EQ(gw->toString(), route->via);
    }
}

TEST(MachineNetwork, ConnectionKindMatchesSysfs) {
    REQUIRE_ROUTE(route);
    ConnectionInfo c = DetectConnectionType();
    ASSERT_NE(c.Type, ConnectionType::Unknown) << "an up interface carries the default route";
    const std::string dir = "/sys/class/net/" + c.Interface;
    ASSERT_FALSE(readFile(dir + "/type").empty()) << c.Interface;
    // stoi stops at the newline that ends the file, but it throws on an empty string, which is why
    // the check above is an ASSERT.
    int type = std::stoi(readFile(dir + "/type"));
    // Either entry marks a wireless device, so one of them is enough.
    bool wireless =
        std::filesystem::exists(dir + "/wireless") || std::filesystem::exists(dir + "/phy80211");
    switch (c.Type) {
        case ConnectionType::Ethernet: {
            EXPECT_EQ(type, 1);
            // Speed and duplex as sysfs has them ("-1"/"unknown" on virtual links).
            std::string speed(trimSpace(readFile(dir + "/speed")));
            std::string duplex(trimSpace(readFile(dir + "/duplex")));
            // An empty, unreadable or "-1" speed must give no text. Otherwise just the presence of
            // a text is checked, not how the number was formatted.
            if (speed.empty() || speed == "-1") {
                EXPECT_EQ(c.LinkSpeed, "");
            } else {
                EXPECT_NE(c.LinkSpeed, "");
            }
            // Any value other than "full" and "half", an empty one included, must leave the duplex
            // empty.
            EXPECT_EQ(c.Duplex, duplex == "full" ? "FDX" : duplex == "half" ? "HDX" : "");
            break;
        }
        case ConnectionType::WiFi:
            EXPECT_TRUE(wireless);
            break;
        case ConnectionType::DialupVPN:
            EXPECT_TRUE(type == 512 || type == 65534 || std::ifstream(dir + "/tun_flags").good());
            break;
        case ConnectionType::Unknown:
            break;
    }
    std::cout << "connection: " << connectionTypeText(c.Type) << " (" << c.Interface << ") "
              << c.LinkSpeed << " " << c.Duplex << "\n";
}

TEST(MachineNetwork, DNSServersFromTheResolverConfiguration) {
    // A server may come from either file, so both texts are searched as one.
    std::string conf = readFile("/etc/resolv.conf") + readFile("/run/systemd/resolve/resolv.conf");
    std::vector<DNSServer> servers = ListDNSServers();
    if (conf.find("nameserver") == std::string::npos) {
        EXPECT_TRUE(servers.empty());
        return;
    }
    ASSERT_FALSE(servers.empty());
    // Listing alone does not probe anything: the entries must still be marked not alive, be
    // parsable addresses and appear in the configuration after "nameserver".
    for (const DNSServer& s : servers) {
        EXPECT_FALSE(s.Alive);
        EXPECT_TRUE(IPAddress::parse(s.Address).has_value()) << s.Address;
        EXPECT_NE(conf.find("nameserver " + s.Address), std::string::npos) << s.Address;
    }
    // Without a route the servers cannot be expected to be alive, so the test ends with the list
    // itself checked.
    if (!routeToInternet()) {
        return;
    }
    std::vector<DNSServer> checked = CheckDNSServerAvailability(servers);
    ASSERT_EQ(checked.size(), servers.size());
    // Results are matched to inputs by position, which holds because the check keeps both the
    // count and the order.
    for (std::size_t i = 0; i < checked.size(); ++i) {
        EXPECT_EQ(checked[i].Address, servers[i].Address);
        EXPECT_TRUE(checked[i].Alive) << checked[i].Address;  // a route exists
        EXPECT_FALSE(servers[i].Alive);                       // the input is unchanged
    }
}

TEST(MachineNetwork, LocalNamesAndEmptyDomain) {
    std::vector<DNSHostCheck> checks = CheckDNSHosts({"localhost", "", "127.0.0.1"});
    ASSERT_EQ(checks.size(), 2u);
    EXPECT_EQ(checks[0].Host, "localhost");
    EXPECT_TRUE(checks[0].Success);
    EXPECT_TRUE(checks[1].Success);

    // Loopback servers are reachable; a bracketed literal is malformed and never looked up.
    std::vector<DNSServer> checked =
        CheckDNSServerAvailability({{"127.0.0.1", false}, {"::1", false}, {"[::1]", true}});
    ASSERT_EQ(checked.size(), 3u);
    EXPECT_TRUE(checked[0].Alive);
    // The file exists when the kernel has IPv6 enabled, and that decides whether ::1 can be
    // reached.
    EXPECT_EQ(checked[1].Alive, std::ifstream("/proc/net/if_inet6").good());
    // This entry went in marked alive, so the result shows that the flag is worked out anew and
    // not carried over.
    EXPECT_FALSE(checked[2].Alive);

    // An empty domain is refused with its own error text instead of one about a failed DNS
    // look-up.
    Result<std::string> host = DomainControllerHost("");
    ASSERT_FALSE(host.ok());
    EXPECT_EQ(host.error().text(), "domain name is empty");
    EXPECT_FALSE(DomainControllerFQDN("").ok());
}

TEST(MachineNetwork, PingLoopback) {
    auto start = Clock::now();
    PingResult r = PingOnce({"loopback", "127.0.0.1"});
    // The duration of one call is the yardstick for the parallel run below.
    auto single = Clock::now() - start;
    ASSERT_TRUE(r.Success) << (r.LastError ? r.LastError->text() : "");
    EXPECT_FALSE(r.LastError.has_value());
    EXPECT_LT(r.AvgRTT.count(), 100);
    EXPECT_EQ(r.Target.Host, "127.0.0.1");

    // Two calls at once run two processes side by side.
    start = Clock::now();
    // launch::async forces a thread for each call. The default policy may put the work off until
    // get(), which would run the two pings in turn.
    auto a = std::async(std::launch::async, [] { return PingOnce({"a", "127.0.0.1"}); });
    auto b = std::async(std::launch::async, [] { return PingOnce({"b", "127.0.0.1"}); });
    PingResult ra = a.get();
    PingResult rb = b.get();
    auto both = Clock::now() - start;
    EXPECT_TRUE(ra.Success);
    EXPECT_TRUE(rb.Success);
    // Each result must carry its own target, so calls running at once do not mix up their data.
    EXPECT_EQ(ra.Target.Name, "a");
    EXPECT_EQ(rb.Target.Name, "b");
    // Side by side, two pings take about as long as one; in turn, about twice as long. The limit
    // is 1.75 times one call: if one takes 2.0 s, both must end within 3.5 s, where running in
    // turn would need about 4 s.
    EXPECT_LT(both, single + single * 3 / 4) << "the two pings ran one after the other";
}

// A network namespace made for one test and removed afterwards.
class Namespace {
  public:
    // A failure does not end the test here. created_ stays false and why_ receives either the
    // error output of ip or the reason the process did not start, so the caller can skip with an
    // explanation.
    explicit Namespace(std::string name) : name_(std::move(name)) {
        auto run = platform::runProcess("ip", {"netns", "add", name_});
        created_ = run.ok() && run->exitCode == 0;
        if (!created_ && run.ok()) {
            why_ = run->err;
        } else if (!run.ok()) {
            why_ = run.error().text();
        }
    }
    // Runs on an early return from a failed ASSERT too. A namespace that this object did not add,
    // for instance because the name was taken, is left alone.
    ~Namespace() {
        if (created_) {
            (void)platform::runProcess("ip", {"netns", "del", name_});
        }
    }
    // A copy would delete the same namespace a second time, or while the first object still uses
    // it.
    Namespace(const Namespace&) = delete;
    Namespace& operator=(const Namespace&) = delete;

    bool created() const { return created_; }
    const std::string& why() const { return why_; }
    const std::string& name() const { return name_; }

  private:
    std::string name_;
    bool created_ = false;
    std::string why_;
};

// A parsed line of probe output. Indexing the map with an operation that printed nothing creates
// an entry with these defaults, so -1 means that no line was read.
struct ProbeLine {
    long long ms = -1;
    std::string result;
};

TEST(NoRouteNamespace, EveryOperationAnswersInTime) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "creating a network namespace needs root";
    }
    // The process id in the name keeps test runs going on at the same time apart.
    Namespace ns("kvnd-" + std::to_string(::getpid()));
    if (!ns.created()) {
        GTEST_SKIP() << "cannot create a network namespace here: " << ns.why();
    }
    // Loopback stays down: no route at all. 198.51.100.7 is a documentation address.
    auto start = Clock::now();
    // timeout ends a probe that hangs, and its nonzero exit code then fails the check below. After
    // the probe's path come the domain to look up and two hosts to ping.
    auto run =
        platform::runProcess("ip", {"netns", "exec", ns.name(), "timeout", "60", NETDIAG_PROBE_PATH,
                                    "corp.invalid", "127.0.0.1", "198.51.100.7"});
    auto total = Clock::now() - start;
    ASSERT_TRUE(run.ok()) << run.error().text();
    ASSERT_EQ(run->exitCode, 0) << "probe did not finish: " << run->err;
    std::cout << run->out;

    std::map<std::string, ProbeLine> lines;
    for (std::string_view line : splitLines(run->out)) {
        std::vector<std::string_view> f = splitAll(line, "\t");
        // The probe is the sole writer of this output, so a line without exactly three fields is
        // an error here and is not skipped.
        ASSERT_EQ(f.size(), 3u) << line;
        lines[std::string(f[0])] = {std::stoll(std::string(f[1])), std::string(f[2])};
    }
    // Compares just the start of the result, since the rest of an error text can vary. The ASSERT
    // returns from the lambda and not from the test, so a missing operation does not hide the ones
    // after it.
    auto expectLine = [&](const std::string& op, const std::string& resultStart, long long maxMs) {
        ASSERT_TRUE(lines.count(op)) << op;
        const ProbeLine& l = lines[op];
        EXPECT_EQ(l.result.rfind(resultStart, 0), 0u) << op << ": " << l.result;
        EXPECT_LE(l.ms, maxMs) << op;
    };
    const std::string unreachable = "error dial udp 8.8.8.8:80: connect: Network is unreachable";
    expectLine("OutboundIP", unreachable, 2000);
    expectLine("GetOutboundInterfaceInfo", unreachable, 2000);
    expectLine("DefaultGatewayIP", unreachable, 2000);
    // The four bars with nothing between them are an empty interface, SSID, speed and duplex.
    expectLine("DetectConnectionType", "Unknown||||", 2000);
    // An empty start matches any result: for these two operations the call checks that the line is
    // there and came in time.
    expectLine("ListDNSServers", "", 2000);
    expectLine("CheckDNSServerAvailability", "", 2000);
    EXPECT_EQ(lines["CheckDNSServerAvailability"].result.find("=alive"), std::string::npos);
    // The probe also passes an empty host name. Its absence between these two entries shows that
    // it was dropped.
    expectLine("CheckDNSHosts", "localhost=ok kelvora-probe.corp.invalid=fail", 10000);
    expectLine("DomainControllerHost", "error DNS SRV lookup of _ldap._tcp.dc._msdcs.corp.invalid",
               10000);
    expectLine("DomainControllerFQDN", "error DNS SRV lookup of _ldap._tcp.dc._msdcs.corp.invalid",
               10000);
    // Three requests of at most two seconds each, plus the process start.
    expectLine("PingOnce 127.0.0.1", "error exit status 2", 7000);
    expectLine("PingOnce 198.51.100.7", "error exit status 2", 7000);
    // Tighter than the single limits together: six of 2 s, three of 10 s and two of 7 s would
    // allow 56 s.
    EXPECT_LT(total, std::chrono::seconds(30));
}

// Skips lines without three fields, because the shell scripts can print other text around the
// probe's lines. A repeated operation name keeps its last line.
std::map<std::string, ProbeLine> probeLines(const std::string& out) {
    std::map<std::string, ProbeLine> lines;
    for (std::string_view line : splitLines(out)) {
        std::vector<std::string_view> f = splitAll(line, "\t");
        if (f.size() == 3) {
            lines[std::string(f[0])] = {std::stoll(std::string(f[1])), std::string(f[2])};
        }
    }
    return lines;
}

// A namespace whose only network is loopback, with a DNS responder on 127.0.0.1 that
// knows the domain controller of "corp.test" (ip netns exec puts
// /etc/netns/<name>/resolv.conf in place of /etc/resolv.conf).
TEST(LoopbackNamespace, DomainControllerFromSRVRecords) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "creating a network namespace needs root";
    }
    Namespace ns("kvdc-" + std::to_string(::getpid()));
    if (!ns.created()) {
        GTEST_SKIP() << "cannot create a network namespace here: " << ns.why();
    }
    namespace fs = std::filesystem;
    const fs::path etc = fs::path("/etc/netns") / ns.name();
    std::error_code ec;
    // The error_code form reports a failure through the ASSERT below instead of throwing.
    fs::create_directories(etc, ec);
    ASSERT_FALSE(ec) << ec.message();
    // Removes the directory however the test ends. Being declared after ns it is destroyed first,
    // so the directory goes before the namespace.
    struct RemoveDir {
        fs::path dir;
        ~RemoveDir() {
            std::error_code ignored;
            fs::remove_all(dir, ignored);
        }
    } cleanup{etc};
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // ip uses it. One attempt of one second keeps unanswered look-ups short.
    std::ofstream(etc / "resolv.conf") << "nameserver 127.0.0.1\noptions timeout:1 attempts:1\n";

    // The order matters: loopback comes up before the responder starts, and the probe waits until
    // "ready" is written, for about 5 s at most (100 times 0.05 s). The responder writes to a
    // temporary file, which keeps its text out of the probe's output. rc is saved at once because
    // kill and rm would replace $?.
    const std::string script =
        "ip link set lo up || exit 90\n"
        "ready=$(mktemp)\n"
        "'" NETDIAG_DNS_STUB_PATH
        "' corp.test 60 >\"$ready\" &\n"
        "stub=$!\n"
        "for i in $(seq 100); do grep -q ready \"$ready\" && break; sleep 0.05; done\n"
        "timeout 60 '" NETDIAG_PROBE_PATH
        "' corp.test 127.0.0.1\n"
        "rc=$?\n"
        "kill $stub; rm -f \"$ready\"\n"
        "exit $rc\n";
    auto run = platform::runProcess("ip", {"netns", "exec", ns.name(), "sh", "-c", script});
    ASSERT_TRUE(run.ok()) << run.error().text();
    ASSERT_EQ(run->exitCode, 0) << run->err;
    std::cout << run->out;
    std::map<std::string, ProbeLine> lines = probeLines(run->out);

    // One operation answers with the controller's address, the other with its name, for the same
    // domain.
    EXPECT_EQ(lines["DomainControllerHost"].result, "ok 10.0.0.5");
    EXPECT_EQ(lines["DomainControllerFQDN"].result, "ok dc01.corp.test");
    EXPECT_EQ(lines["CheckDNSHosts"].result, "localhost=ok kelvora-probe.corp.test=fail ");
    // ip netns exec replaces files under /etc and not this one, so the machine's own servers would
    // remain visible in the namespace and change the list.
    if (!fs::exists("/run/systemd/resolve/resolv.conf")) {
        EXPECT_EQ(lines["ListDNSServers"].result, "1 127.0.0.1");
        EXPECT_EQ(lines["CheckDNSServerAvailability"].result, "127.0.0.1=alive ");
    }
    // The measured time follows "ok " and differs from run to run.
    EXPECT_EQ(lines["PingOnce 127.0.0.1"].result.rfind("ok ", 0), 0u)
        << lines["PingOnce 127.0.0.1"].result;
    EXPECT_EQ(lines["OutboundIP"].result,
              "error dial udp 8.8.8.8:80: connect: Network is unreachable");
    EXPECT_EQ(lines["DetectConnectionType"].result, "Unknown||||");  // loopback only
}

// A namespace with one veth pair and a default route through it: the whole Linux path of
// the outbound interface, gateway and wired link details, against a topology the test
// controls. Nothing is sent (a UDP connect only picks the route).
TEST(VethNamespace, OutboundInterfaceGatewayAndWiredLink) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "creating a network namespace needs root";
    }
    Namespace ns("kvveth-" + std::to_string(::getpid()));
    if (!ns.created()) {
        GTEST_SKIP() << "cannot create a network namespace here: " << ns.why();
    }
    // Each setup step has its own exit code, so a failure tells which one it was. The "mac" and
    // "first" lines use the probe's three tab-separated fields, which lets probeLines read them
    // together with the probe's output.
    const std::string script =
        "ip link add kvA type veth peer name kvB || exit 91\n"
        "ip link set kvA up && ip link set kvB up || exit 92\n"
        "ip addr add 10.77.0.1/24 dev kvA || exit 93\n"
        "ip route add default via 10.77.0.254 dev kvA || exit 94\n"
        "for i in $(seq 100); do grep -q up /sys/class/net/kvA/operstate && break; sleep 0.05; "
        "done\n"
        "printf 'mac\\t0\\t%s\\n' \"$(cat /sys/class/net/kvA/address)\"\n"
        // The first interface of the system's list after loopback (the peer is
        // registered first, so it is listed first).
        "printf 'first\\t0\\t%s\\n' \"$(ip -o link show | awk -F': ' '$2 != \"lo\" {print "
        "$2; exit}' | cut -d@ -f1)\"\n"
        "timeout 60 '" NETDIAG_PROBE_PATH "'\n";
    auto run = platform::runProcess("ip", {"netns", "exec", ns.name(), "sh", "-c", script});
    ASSERT_TRUE(run.ok()) << run.error().text();
    // Just the creation of the pair may be unsupported; the codes of the later steps fail the
    // test.
    if (run->exitCode == 91) {
        GTEST_SKIP() << "veth devices cannot be created here: " << run->err;
    }
    ASSERT_EQ(run->exitCode, 0) << run->err;
    std::cout << run->out;
    std::map<std::string, ProbeLine> lines = probeLines(run->out);
    const std::string mac = lines["mac"].result;
    // Six pairs of digits and five colons make 17 characters. A missing line gives an empty text
    // and stops the test before the address is used below.
    ASSERT_EQ(mac.size(), 17u);

    EXPECT_EQ(lines["OutboundIP"].result, "ok 10.77.0.1");
    EXPECT_EQ(lines["GetOutboundInterfaceInfo"].result, "ok 10.77.0.1/24 " + mac);
    EXPECT_EQ(lines["DefaultGatewayIP"].result, "ok 10.77.0.254");
    // veth reports 10000 Mbit/s full duplex; the first of the pair in list order wins.
    const std::string first = lines["first"].result;
    // first is taken from the system's output, so it is checked before the expected text is built
    // from it.
    ASSERT_TRUE(first == "kvA" || first == "kvB") << first;
    // The empty field between the two bars is the SSID, which a wired link does not have.
    EXPECT_EQ(lines["DetectConnectionType"].result, "Ethernet|" + first + "||10 Gbps|FDX");
}

}  // namespace
}  // namespace kv::netdiag
