/*
 * Each operation hands answer() a small function that picks its result from the table. answer()
 * counts the call, waits, and runs that function under the mutex, so the result is a copy that
 * later changes to the table cannot touch. The wait gives the mutex up, so several calls can wait
 * side by side while a test changes answers or calls release().
 */
#include "fake_network.h"

namespace kv::services::testing {

using namespace std::chrono_literals;

FakeNetwork::FakeNetwork(std::chrono::milliseconds delay) : delay_(delay) {}

FakeNetwork::FakeNetwork(std::chrono::milliseconds delay, FakeAnswers answers)
    : delay_(delay), answers_(std::move(answers)) {}

std::shared_ptr<FakeNetwork> FakeNetwork::answering() {
    return std::make_shared<FakeNetwork>(60ms);
}

std::shared_ptr<FakeNetwork> FakeNetwork::failing() {
    FakeAnswers a;
    a.outbound = kv::Error("dial udp 8.8.8.8:80: connect: network is unreachable");
    a.gateway = kv::Error("default gateway not found");
    a.connection = {};
    a.dnsServers = {};
    a.dcHost = kv::Error("could not parse domain controller from nltest output");
    // A successful result holding an empty name, unlike dcHost above, which holds an error.
    a.dcFqdn = std::string();
    // PingOnce takes "*" as every host.
    a.silentHosts = {"*"};
    return std::make_shared<FakeNetwork>(0ms, std::move(a));
}

std::shared_ptr<FakeNetwork> FakeNetwork::slow() {
    return std::make_shared<FakeNetwork>(10s);
}

void FakeNetwork::release() {
    std::lock_guard lock(mu_);
    // The flag stays set, so calls that start after the release do not wait either.
    isReleased_ = true;
    released_.notify_all();
}

int FakeNetwork::calls(const std::string& operation) const {
    std::lock_guard lock(mu_);
    auto it = calls_.find(operation);
    // An operation not called yet counts as 0, without adding an entry to the map.
    return it == calls_.end() ? 0 : it->second;
}

std::vector<std::string> FakeNetwork::callSequence() const {
    std::lock_guard lock(mu_);
    return sequence_;
}

// The return type is deduced from the body, so this definition has to stand before the operations
// that use it.
template <class Pick>
auto FakeNetwork::answer(const char* operation, Pick pick, const std::string& detail) {
    // Raised before the mutex is taken, so a call still queuing for it counts too; inCall() reads
    // the atomic without locking.
    ++inCall_;
    std::unique_lock lock(mu_);
    ++calls_[operation];
    // Past the limit only the sequence stops growing; calls_ goes on counting.
    if (sequence_.size() < kRecordedCalls) {
        sequence_.push_back(detail.empty() ? std::string(operation) : operation + (" " + detail));
    }
    // Delay over or released, the call goes on the same way, so the outcome is not checked. The
    // predicate guards against spurious wakeups and a release that came first.
    released_.wait_for(lock, delay_, [this] { return isReleased_; });
    // Picked after the wait, so a change made during the delay already shows in this answer.
    auto result = pick(answers_);
    --inCall_;
    return result;
}

kv::sysinfo::IdentityInfo FakeNetwork::GetIdentityInfo() {
    return answer("GetIdentityInfo", [](const FakeAnswers& a) { return a.identity; });
}

Result<kv::netdiag::OutboundInterfaceInfo> FakeNetwork::GetOutboundInterfaceInfo() {
    return answer("GetOutboundInterfaceInfo", [](const FakeAnswers& a) { return a.outbound; });
}

Result<kv::IPAddress> FakeNetwork::DefaultGatewayIP() {
    return answer("DefaultGatewayIP", [](const FakeAnswers& a) { return a.gateway; });
}

kv::netdiag::ConnectionInfo FakeNetwork::DetectConnectionType() {
    return answer("DetectConnectionType", [](const FakeAnswers& a) { return a.connection; });
}

std::vector<kv::netdiag::DNSServer> FakeNetwork::ListDNSServers() {
    return answer("ListDNSServers", [](const FakeAnswers& a) { return a.dnsServers; });
}

std::vector<kv::netdiag::DNSServer> FakeNetwork::CheckDNSServerAvailability(
    const std::vector<kv::netdiag::DNSServer>& servers) {
    return answer("CheckDNSServerAvailability", [&](const FakeAnswers& a) {
        std::vector<kv::netdiag::DNSServer> checked = servers;
        for (auto& server : checked) {
            // Overwrites the state passed in: a server is alive unless its address is in
            // deadDnsServers.
            server.Alive = !a.deadDnsServers.contains(server.Address);
        }
        return checked;
    });
}

std::vector<kv::netdiag::DNSHostCheck> FakeNetwork::CheckDNSHosts(
    const std::vector<std::string>& hosts) {
    return answer("CheckDNSHosts", [&](const FakeAnswers& a) {
        std::vector<kv::netdiag::DNSHostCheck> checks;
        for (const std::string& host : hosts) {
            if (!host.empty()) {  // as the real check: empty names are skipped
                checks.push_back({host, !a.unresolvedHosts.contains(host)});
            }
        }
        return checks;
    });
}

Result<std::string> FakeNetwork::DomainControllerHost(std::string_view /*domain*/) {
    return answer("DomainControllerHost", [](const FakeAnswers& a) { return a.dcHost; });
}

Result<std::string> FakeNetwork::DomainControllerFQDN(std::string_view /*domain*/) {
    return answer("DomainControllerFQDN", [](const FakeAnswers& a) { return a.dcFqdn; });
}

kv::netdiag::PingResult FakeNetwork::PingOnce(const kv::netdiag::PingTarget& target) {
    return answer(
        "PingOnce",
        [&](const FakeAnswers& a) {
            kv::netdiag::PingResult result;
            result.Target = target;
            // Silence wins over pingTimes: a host in both sets fails.
            if (a.silentHosts.contains("*") || a.silentHosts.contains(target.Host)) {
                result.LastError = kv::Error("exit status 1");
                return result;
            }
            auto it = a.pingTimes.find(target.Host);
            result.AvgRTT = it == a.pingTimes.end() ? a.pingTime : it->second;
            result.Success = true;
            return result;
        },
        target.Host);
}

}  // namespace kv::services::testing
