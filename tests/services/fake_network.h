#pragma once
// Stand-in network operations for the diagnostics tests: every operation waits the
// chosen delay (or until release()), then answers from a table the test can change
// while cycles run. Three kinds are ready made: one that answers in 60 ms, one where
// everything fails, one that takes 10 s for every call.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "services/network_operations.h"

namespace kv::services::testing {

// A ping answered in `rtt` on average.
inline kv::netdiag::PingResult answered(std::chrono::milliseconds rtt) {
    kv::netdiag::PingResult r;
    r.Success = true;
    r.AvgRTT = rtt;
    return r;
}

struct FakeAnswers {
    kv::sysinfo::IdentityInfo identity{"LAB\\alice", false, "LAB", false};
    Result<kv::netdiag::OutboundInterfaceInfo> outbound = kv::netdiag::OutboundInterfaceInfo{
        *kv::IPAddress::parse("10.20.0.2"), 24, "02:00:0a:14:00:02"};
    Result<kv::IPAddress> gateway = *kv::IPAddress::parse("10.20.0.1");
    kv::netdiag::ConnectionInfo connection{
        kv::netdiag::ConnectionType::Ethernet, "eth0", "", "1 Gbps", "", "FDX"};
    std::vector<kv::netdiag::DNSServer> dnsServers{{"10.20.0.53", false}};
    std::set<std::string> deadDnsServers;
    std::set<std::string> unresolvedHosts;
    Result<std::string> dcHost = std::string("10.20.0.10");
    Result<std::string> dcFqdn = std::string("dc1.lab.example");
    // Response time of every host not listed in pingTimes; hosts in silentHosts fail.
    std::chrono::milliseconds pingTime{60};
    std::map<std::string, std::chrono::milliseconds> pingTimes;
    std::set<std::string> silentHosts;
};

class FakeNetwork final : public NetworkOperations {
  public:
    // The default answers are built here, not at the caller (GCC 12 at -O3 reports a
    // default-argument temporary of this size as maybe uninitialized).
    explicit FakeNetwork(std::chrono::milliseconds delay = std::chrono::milliseconds(0));
    FakeNetwork(std::chrono::milliseconds delay, FakeAnswers answers);

    // Answers after 60 ms, every ping taking 60 ms.
    static std::shared_ptr<FakeNetwork> answering();
    // Answers at once with a failure everywhere: no route, no gateway, no DNS server,
    // no controller, every ping failing with an error.
    static std::shared_ptr<FakeNetwork> failing();
    // Takes 10 s for every call (until release()).
    static std::shared_ptr<FakeNetwork> slow();

    // Changes the answers for calls from now on.
    template <class Change>
    void change(Change change) {
        std::lock_guard lock(mu_);
        change(answers_);
    }
    // Ends every current and later wait at once.
    void release();

    // Calls made so far, by operation name ("PingOnce", "DomainControllerHost", ...).
    int calls(const std::string& operation) const;
    // The first calls in the order made (up to kRecordedCalls; a window left running for
    // hours on the stand-in must not grow by its record): the operation's name, and for a
    // ping the host after a blank ("PingOnce 8.8.8.8").
    std::vector<std::string> callSequence() const;
    static constexpr std::size_t kRecordedCalls = 4096;
    // Calls that have started and not yet returned.
    int inCall() const { return inCall_; }

    kv::sysinfo::IdentityInfo GetIdentityInfo() override;
    Result<kv::netdiag::OutboundInterfaceInfo> GetOutboundInterfaceInfo() override;
    Result<kv::IPAddress> DefaultGatewayIP() override;
    kv::netdiag::ConnectionInfo DetectConnectionType() override;
    std::vector<kv::netdiag::DNSServer> ListDNSServers() override;
    std::vector<kv::netdiag::DNSServer> CheckDNSServerAvailability(
        const std::vector<kv::netdiag::DNSServer>& servers) override;
    std::vector<kv::netdiag::DNSHostCheck> CheckDNSHosts(
        const std::vector<std::string>& hosts) override;
    Result<std::string> DomainControllerHost(std::string_view domain) override;
    Result<std::string> DomainControllerFQDN(std::string_view domain) override;
    kv::netdiag::PingResult PingOnce(const kv::netdiag::PingTarget& target) override;

  private:
    // Counts the call, waits the delay, and answers with `pick` applied to the answers.
    template <class Pick>
    auto answer(const char* operation, Pick pick, const std::string& detail = {});

    const std::chrono::milliseconds delay_;
    mutable std::mutex mu_;
    std::condition_variable released_;
    bool isReleased_ = false;
    FakeAnswers answers_;
    std::map<std::string, int> calls_;
    std::vector<std::string> sequence_;
    std::atomic<int> inCall_{0};
};

}  // namespace kv::services::testing
