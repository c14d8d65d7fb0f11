// The network lab itself, seen from its client namespace as the programs see it: far
// hosts answering after their delays (and not at all while silenced), the gateway, the
// resolver's names, the routes, and labs that leave nothing behind and run side by side.

#include <arpa/inet.h>
#include <arpa/nameser.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <resolv.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <future>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "common/text.h"
#include "config/config.h"
#include "netdiag/srv_answer.h"
#include "netlab/lab.h"
#include "support/files.h"
#include "support/scratch_dir.h"

namespace kv::netlab {
namespace {

using std::chrono::milliseconds;

// How much later than its delay a reply may come on a busy machine.
constexpr double kLateness = 30.0;

struct PingSummary {
    int transmitted = 0;
    int received = 0;
    std::vector<double> times;  // round trips of the replies, in milliseconds, sorted

    double min() const { return times.empty() ? -1 : times.front(); }
    // The lower median, so that of two replies one held up does not decide.
    double median() const { return times.empty() ? -1 : times[(times.size() - 1) / 2]; }
    double max() const { return times.empty() ? -1 : times.back(); }
};

// The reply lines ("... time=20.3 ms") and the count line ("5 packets transmitted,
// 5 received, ...") of iputils ping.
PingSummary summarize(std::string_view out) {
    PingSummary s;
    for (std::string_view line : splitLines(out)) {
        std::string text(line);
        std::sscanf(text.c_str(), "%d packets transmitted, %d received", &s.transmitted,
                    &s.received);
        double ms = 0;
        std::size_t at = text.find(" time=");
        if (at != std::string::npos && std::sscanf(text.c_str() + at, " time=%lf", &ms) == 1) {
            s.times.push_back(ms);
        }
    }
    std::sort(s.times.begin(), s.times.end());
    return s;
}

PingSummary pingFromClient(const Lab& lab, const std::string& address, int count) {
    auto run =
        lab.runInClient("ping", {"-n", "-c", decimal(count), "-i", "0.2", "-W", "1", address});
    EXPECT_TRUE(run.ok()) << run.error().text();
    return run.ok() ? summarize(run->out) : PingSummary{};
}

// Every request answered, none before the delay, and the typical reply close after it
// (one reply held up by a busy machine does not count).
void expectAnsweredAfter(const PingSummary& s, double delayMs, const std::string& what) {
    EXPECT_GT(s.transmitted, 0) << what;
    EXPECT_EQ(s.received, s.transmitted) << what;
    EXPECT_EQ(s.times.size(), static_cast<std::size_t>(s.received)) << what;
    EXPECT_GE(s.min(), delayMs) << what << ": a reply came before its delay";
    EXPECT_LE(s.median(), delayMs + kLateness) << what;
}

std::string addressOf(const Lab& lab, const std::string& host) {
    if (host == "gateway") {
        return lab.facts().gateway;
    }
    const LabFarHost* far = lab.facts().farHost(host);
    return far != nullptr ? far->address : host;
}

TEST_F(NetLabTest, FarHostsAnswerAfterTheirOwnDelaysAllAtOnce) {
    // The delays the panel's tests build on: one target fast, one fair, one slow.
    const std::vector<std::pair<std::string, int>> planned = {
        {"microsoft", 20}, {"google", 80}, {"cloudflare", 200}};
    for (const auto& [name, ms] : planned) {
        const LabFarHost* host = lab().facts().farHost(name);
        ASSERT_NE(host, nullptr) << name;
        EXPECT_EQ(host->delay, milliseconds(ms)) << name;
    }
    // Every far host pinged at the same time: a slow host must not hold back a fast one.
    std::vector<std::future<PingSummary>> pings;
    for (const LabFarHost& host : lab().facts().farHosts) {
        pings.push_back(
            std::async(std::launch::async, [&] { return pingFromClient(lab(), host.address, 5); }));
    }
    for (std::size_t i = 0; i < pings.size(); ++i) {
        const LabFarHost& host = lab().facts().farHosts[i];
        PingSummary s = pings[i].get();
        std::cout << host.name << " " << host.address << ": min/median/max " << s.min() << "/"
                  << s.median() << "/" << s.max() << " ms\n";
        expectAnsweredAfter(s, static_cast<double>(host.delay.count()), host.name);
    }
}

TEST_F(NetLabTest, DelayChangesTakeEffectAtOnce) {
    for (int ms : {150, 0, 45}) {
        ASSERT_TRUE(lab().setDelay("google", milliseconds(ms)).ok());
        expectAnsweredAfter(pingFromClient(lab(), addressOf(lab(), "google"), 3), ms,
                            "google at " + decimal(ms) + " ms");
    }
    // A host named by its address is the same host.
    ASSERT_TRUE(lab().setDelay("1.1.1.1", milliseconds(10)).ok());
    expectAnsweredAfter(pingFromClient(lab(), "1.1.1.1", 3), 10, "cloudflare by address");
}

TEST_F(NetLabTest, SilencedHostGetsNoReplyUntilRestored) {
    for (std::string host : {"google", "1.1.1.1", "gateway"}) {
        SCOPED_TRACE(host);
        const std::string address = addressOf(lab(), host);
        ASSERT_TRUE(lab().silence(host).ok());
        auto silent =
            std::async(std::launch::async, [&] { return pingFromClient(lab(), address, 2); });
        // The others go on answering meanwhile.
        EXPECT_EQ(pingFromClient(lab(), addressOf(lab(), "microsoft"), 2).received, 2);
        PingSummary s = silent.get();
        EXPECT_EQ(s.transmitted, 2);
        EXPECT_EQ(s.received, 0);

        ASSERT_TRUE(lab().restore(host).ok());
        EXPECT_EQ(pingFromClient(lab(), address, 2).received, 2);
    }
}

TEST_F(NetLabTest, ProgramThatKeepsRunningSeesSilenceAndRestore) {
    const kv::testsupport::ScratchDir scratch("netlab-ping");
    const std::string output = scratch.str("ping.txt");
    // Five requests a second for eight seconds; the host is silent in the middle.
    auto ping = lab().startInClient({"ping", "-n", "-i", "0.2", "-w", "8", "8.8.8.8"}, {"LC_ALL=C"},
                                    output);
    ASSERT_TRUE(ping.ok()) << ping.error().text();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    ASSERT_TRUE(lab().silence("google").ok());
    std::this_thread::sleep_for(std::chrono::seconds(2));
    ASSERT_TRUE(lab().restore("google").ok());
    EXPECT_EQ((*ping)->wait(std::chrono::seconds(15)), 0);

    const std::string text = kv::testsupport::readFile(output);
    std::vector<int> answered;
    for (std::string_view line : splitLines(text)) {
        int seq = 0;
        std::size_t at = line.find("icmp_seq=");
        if (at != std::string_view::npos &&
            std::sscanf(std::string(line.substr(at)).c_str(), "icmp_seq=%d", &seq) == 1) {
            answered.push_back(seq);
        }
    }
    ASSERT_GE(answered.size(), 10u) << text;
    // Answers before the silence, a run of about ten requests without, answers after.
    int longestGap = 0;
    std::size_t afterGap = 0;
    for (std::size_t i = 1; i < answered.size(); ++i) {
        if (answered[i] - answered[i - 1] - 1 > longestGap) {
            longestGap = answered[i] - answered[i - 1] - 1;
            afterGap = i;
        }
    }
    EXPECT_GE(longestGap, 6) << text;
    EXPECT_LE(longestGap, 14) << text;
    EXPECT_GE(afterGap, 5u) << text;
    EXPECT_GE(answered.size() - afterGap, 5u) << text;
}

TEST_F(NetLabTest, UnknownHostsAreRefused) {
    EXPECT_FALSE(lab().setDelay("example-org", milliseconds(5)).ok());
    EXPECT_FALSE(lab().silence("192.0.2.1").ok());
    EXPECT_FALSE(lab().setDelay("gateway", milliseconds(5)).ok());
    EXPECT_FALSE(lab().setDelay("google", milliseconds(60'001)).ok());
}

// The non-empty lines a command prints, trimmed.
std::vector<std::string> outputLines(const std::vector<std::string>& command) {
    auto run = platform::runProcess(command.front(),
                                    std::vector<std::string>(command.begin() + 1, command.end()));
    EXPECT_TRUE(run.ok() && run->exitCode == 0) << command.front();
    const std::string out = run.ok() ? run->out : std::string();
    std::vector<std::string> lines;
    for (std::string_view line : splitLines(out)) {
        if (!trimSpace(line).empty()) {
            lines.emplace_back(trimSpace(line));
        }
    }
    return lines;
}

std::set<std::string> routeLines(const std::vector<std::string>& command) {
    std::vector<std::string> lines = outputLines(command);
    return {lines.begin(), lines.end()};
}

TEST_F(NetLabTest, GatewayAnswersAndIsTheOnlyWayOut) {
    const LabFacts& f = lab().facts();
    expectAnsweredAfter(pingFromClient(lab(), f.gateway, 3), 0, "gateway");

    const std::string lan = "192.168.77.0/" + decimal(f.prefix);
    EXPECT_EQ(routeLines(lab().clientCommand({"ip", "-4", "route", "show"})),
              (std::set<std::string>{"default via " + f.gateway + " dev " + f.clientInterface,
                                     lan + " dev " + f.clientInterface +
                                         " proto kernel scope link src " + f.clientAddress}));
    // The router's only other way is the far hosts' TUN device.
    for (const std::string& line : routeLines({"ip", "-n", f.routerNamespace, "-4", "route"})) {
        EXPECT_TRUE(line.starts_with("default dev kvl" + f.id + "t") || line.starts_with(lan))
            << line;
    }
    // An address that no far host holds gets no answer.
    EXPECT_EQ(pingFromClient(lab(), "192.0.2.1", 1).received, 0);
}

// One query of the lab's resolver, sent from inside the client namespace.
struct DnsReply {
    int rcode = -1;
    int answers = 0;
    std::vector<std::uint8_t> message;
};

DnsReply queryFromClient(const LabFacts& facts, const std::string& name, int type) {
    DnsReply reply;
    std::thread inClient([&] {
        // This thread alone joins the client namespace; sockets it opens live there.
        int nsFd = ::open(("/run/netns/" + facts.clientNamespace).c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(nsFd, 0);
        ASSERT_EQ(::setns(nsFd, CLONE_NEWNET), 0);
        ::close(nsFd);
        std::array<std::uint8_t, 512> query{};
        int len = ::res_mkquery(ns_o_query, name.c_str(), ns_c_in, type, nullptr, 0, nullptr,
                                query.data(), static_cast<int>(query.size()));
        ASSERT_GT(len, 0);
        int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        ASSERT_GE(s, 0);
        sockaddr_in server{};
        server.sin_family = AF_INET;
        server.sin_port = htons(53);
        ASSERT_EQ(::inet_pton(AF_INET, facts.resolver.c_str(), &server.sin_addr), 1);
        ASSERT_EQ(::sendto(s, query.data(), static_cast<std::size_t>(len), 0,
                           reinterpret_cast<const sockaddr*>(&server), sizeof server),
                  len);
        pollfd p{s, POLLIN, 0};
        if (::poll(&p, 1, 3000) == 1) {
            reply.message.resize(4096);
            ssize_t n = ::recv(s, reply.message.data(), reply.message.size(), 0);
            reply.message.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
        }
        ::close(s);
    });
    inClient.join();
    if (reply.message.size() >= 12) {
        reply.rcode = reply.message[3] & 0x0F;
        reply.answers = reply.message[6] << 8 | reply.message[7];
    }
    return reply;
}

// The addresses `getent` finds for a name in the client namespace, through the resolver
// configuration the lab puts there.
std::vector<std::string> resolveInClient(const Lab& lab, const std::string& name) {
    auto run = lab.runInClient("getent", {"ahostsv4", name});
    std::vector<std::string> addresses;
    if (!run.ok() || run->exitCode != 0) {
        return addresses;
    }
    for (std::string_view line : splitLines(run->out)) {
        std::vector<std::string_view> words = splitAll(trimSpace(line), " ");
        if (!words.empty() && !words[0].empty() &&
            std::find(addresses.begin(), addresses.end(), words[0]) == addresses.end()) {
            addresses.emplace_back(words[0]);
        }
    }
    return addresses;
}

TEST_F(NetLabTest, ResolverAnswersTheLabsNamesAndNothingElse) {
    const LabFacts& f = lab().facts();
    auto conf = lab().runInClient("cat", {"/etc/resolv.conf"});
    ASSERT_TRUE(conf.ok());
    std::vector<std::string> servers;
    for (std::string_view line : splitLines(conf->out)) {
        if (line.starts_with("nameserver")) {
            servers.emplace_back(trimSpace(line.substr(10)));
        }
    }
    EXPECT_EQ(servers, std::vector<std::string>{f.resolver});

    std::vector<std::pair<std::string, std::string>> expected = f.names;
    for (const LabFarHost& host : f.farHosts) {
        if (!host.dnsName.empty()) {
            expected.emplace_back(host.dnsName, host.address);
        }
    }
    for (std::string name : {"www.microsoft.com", "login.microsoftonline.com"}) {
        EXPECT_TRUE(std::any_of(expected.begin(), expected.end(),
                                [&](const auto& e) { return e.first == name; }))
            << name << " has no address in the lab";
    }
    for (const auto& [name, address] : expected) {
        EXPECT_EQ(resolveInClient(lab(), name), std::vector<std::string>{address}) << name;
    }
    // Of the test host names of the example configuration some resolve in the lab and
    // some do not: exactly those the lab has a name for.
    auto [config, loaded] = config::loadFrom(KELVORA_EXAMPLE_INI);
    ASSERT_TRUE(loaded.ok()) << loaded.error().text();
    std::size_t resolving = 0;
    for (const std::string& name : config.DNS.TestHosts) {
        const bool known = std::any_of(expected.begin(), expected.end(),
                                       [&](const auto& e) { return e.first == name; });
        EXPECT_EQ(resolveInClient(lab(), name).size(), known ? 1u : 0u) << name;
        resolving += known ? 1 : 0;
    }
    EXPECT_GE(resolving, 1u);
    EXPECT_LT(resolving, config.DNS.TestHosts.size());
    struct Unknown {
        std::string name;
        int rcode;
    };
    for (const Unknown& u :
         {Unknown{"missing.example.com", ns_r_nxdomain}, Unknown{"www.google.com", ns_r_nxdomain},
          // holds a lab name below it, but no address of its own
          Unknown{"microsoft.com", ns_r_noerror}}) {
        EXPECT_TRUE(resolveInClient(lab(), u.name).empty()) << u.name;
        DnsReply reply = queryFromClient(f, u.name, ns_t_a);
        EXPECT_EQ(reply.rcode, u.rcode) << u.name;
        EXPECT_EQ(reply.answers, 0) << u.name;
    }

    DnsReply a = queryFromClient(f, "www.microsoft.com", ns_t_a);
    EXPECT_EQ(a.rcode, ns_r_noerror);
    EXPECT_EQ(a.answers, 1);

    // The domain controller, found the way domain members find it.
    DnsReply srv = queryFromClient(f, netdiag::dcSrvName(f.domain), ns_t_srv);
    ASSERT_EQ(srv.rcode, ns_r_noerror);
    auto records = netdiag::parseSrvAnswer(srv.message);
    ASSERT_TRUE(records.ok()) << records.error().text();
    ASSERT_EQ(records->size(), 1u);
    EXPECT_EQ(records->front().port, 389);
    const LabFarHost* dc = f.farHost("dc");
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(records->front().target, dc->dnsName);
}

// Whether a process runs (a zombie not yet collected by its parent does not).
bool running(const std::string& pid) {
    const std::string stat = kv::testsupport::readFile("/proc/" + pid + "/stat");
    std::size_t close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z';
}

std::vector<std::string> pidsInside(const std::string& ns) {
    return outputLines({"ip", "netns", "pids", ns});
}

// Nothing named after the lab's id is left anywhere.
void expectNothingLeft(const std::string& id, const std::vector<std::string>& pids) {
    namespace fs = std::filesystem;
    for (std::string role : {"client", "router"}) {
        const std::string ns = "kvlab-" + id + "-" + role;
        EXPECT_FALSE(fs::exists("/run/netns/" + ns)) << ns;
        EXPECT_FALSE(fs::exists("/etc/netns/" + ns)) << ns;
    }
    EXPECT_FALSE(fs::exists("/run/kelvora-netlab/" + id));
    EXPECT_FALSE(fs::exists("/run/kelvora-netlab/" + id + ".lock"));
    auto list = runNetlabScript({"list"});
    ASSERT_TRUE(list.ok());
    EXPECT_EQ(list->out.find(id), std::string::npos) << list->out;
    auto links = platform::runProcess("ip", {"-o", "link"});
    ASSERT_TRUE(links.ok());
    EXPECT_EQ(links->out.find("kvl" + id), std::string::npos);
    for (const std::string& pid : pids) {
        EXPECT_FALSE(running(pid)) << "process " << pid << " of the lab still runs";
    }
}

TEST_F(NetLabTest, TeardownLeavesNothingBehind) {
    const LabFacts f = lab().facts();
    std::vector<std::string> pids = pidsInside(f.routerNamespace);
    EXPECT_EQ(pids.size(), 2u) << "the responder and the resolver run in the router";
    auto started = std::async(std::launch::async, [&] {
        return lab().runInClient("sleep", {"30"});  // a program still running at the end
    });
    for (int i = 0; i < 50 && pidsInside(f.clientNamespace).empty(); ++i) {
        std::this_thread::sleep_for(milliseconds(20));
    }
    std::vector<std::string> clientPids = pidsInside(f.clientNamespace);
    ASSERT_EQ(clientPids.size(), 1u);
    pids.push_back(clientPids.front());

    Status stopped = lab().stop();
    ASSERT_TRUE(stopped.ok()) << stopped.error().text();
    EXPECT_EQ(started.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    expectNothingLeft(f.id, pids);
}

TEST(NetLab, InterruptedRunLeavesNothingBehind) {
    if (auto why = Lab::unavailableReason()) {
        GTEST_SKIP() << *why;
    }
    std::string id(1, 'i');  // appended: "i" + text trips GCC 12's -Wrestrict at -O3
    id += decimal(::getpid() % 1000000);
    std::vector<std::string> command = {"-s", "INT", "4"};
    for (const std::string& word :
         netlabCommand({"run", "--id", id, "--", "sh", "-c", "echo inside; sleep 60"})) {
        command.push_back(word);
    }
    auto run = platform::runProcess("timeout", command);
    ASSERT_TRUE(run.ok());
    EXPECT_EQ(run->exitCode, 124) << run->err;  // ended by the interruption
    // The lab's own lines go to standard error; standard output is the program's alone.
    EXPECT_NE(run->err.find("lab " + id + " up"), std::string::npos) << run->err;
    EXPECT_EQ(run->out.find("lab " + id), std::string::npos) << run->out;
    EXPECT_NE(run->out.find("inside"), std::string::npos) << run->out;
    expectNothingLeft(id, {});
}

TEST(NetLab, TwoLabsSideBySide) {
    if (auto why = Lab::unavailableReason()) {
        GTEST_SKIP() << *why;
    }
    auto first = Lab::start();
    ASSERT_TRUE(first.ok()) << first.error().text();
    auto second = Lab::start();
    ASSERT_TRUE(second.ok()) << second.error().text();
    Lab& a = **first;
    Lab& b = **second;
    EXPECT_NE(a.id(), b.id());
    ASSERT_TRUE(a.setDelay("google", milliseconds(10)).ok());
    ASSERT_TRUE(b.setDelay("google", milliseconds(120)).ok());
    ASSERT_TRUE(b.silence("microsoft").ok());

    auto fromA = std::async(std::launch::async, [&] { return pingFromClient(a, "8.8.8.8", 3); });
    auto fromB = std::async(std::launch::async, [&] { return pingFromClient(b, "8.8.8.8", 3); });
    expectAnsweredAfter(fromA.get(), 10, "google in lab " + a.id());
    expectAnsweredAfter(fromB.get(), 120, "google in lab " + b.id());
    // Silenced in the other lab only.
    EXPECT_EQ(pingFromClient(a, addressOf(a, "microsoft"), 2).received, 2);

    // Removing one leaves the other working.
    ASSERT_TRUE(a.stop().ok());
    expectAnsweredAfter(pingFromClient(b, "8.8.8.8", 3), 120, "google in lab " + b.id());
}

}  // namespace
}  // namespace kv::netlab
