// Runs every network operation once and prints one line per operation:
//   <operation>\t<milliseconds>\t<result>
// The system tests run it inside network namespaces they create. With a domain (first
// argument) it asks the configured DNS servers about that domain, so outside a test
// namespace give it an empty domain.

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "netdiag/dc.h"
#include "netdiag/dns.h"
#include "netdiag/network.h"
#include "netdiag/ping.h"

namespace {

using kv::netdiag::connectionTypeText;

// T is deduced from both parameters, so a caller has to pass a std::function of the matching type;
// a bare lambda would not compile.
template <class T>
std::string describe(const kv::Result<T>& r, const std::function<std::string(const T&)>& ok) {
    // The tests match on these two prefixes. ok is called on success alone, so it can rely on
    // having a value.
    return r.ok() ? "ok " + ok(r.value()) : "error " + r.error().text();
}

void timed(const char* name, const std::function<std::string()>& op) {
    // A steady clock keeps a change of the system time out of the measurement.
    auto start = std::chrono::steady_clock::now();
    std::string result = op();
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                  std::chrono::steady_clock::now() - start)
                  .count();
    std::printf("%s\t%lld\t%s\n", name, static_cast<long long>(ms), result.c_str());
    // Flushed line by line, so finished results are not lost when the process is killed during a
    // later operation.
    std::fflush(stdout);
}

}  // namespace

// A failed operation is reported in its line and not in the exit code, so the operations after it
// still run.
int main(int argc, char** argv) {
    // Optional arguments: the domain to look up, then hosts to ping.
    std::string domain = argc > 1 ? argv[1] : "";
    std::vector<std::string> pingHosts;
    for (int i = 2; i < argc; ++i) {
        pingHosts.emplace_back(argv[i]);
    }
    using kv::IPAddress;
    // Spelled out as std::function for the sake of describe, and shared by the two operations that
    // return an address.
    auto ipText = std::function<std::string(const IPAddress&)>(
        [](const IPAddress& ip) { return ip.toString(); });

    timed("OutboundIP", [&] { return describe(kv::netdiag::OutboundIP(), ipText); });
    timed("GetOutboundInterfaceInfo", [] {
        return describe(kv::netdiag::GetOutboundInterfaceInfo(),
                        std::function<std::string(const kv::netdiag::OutboundInterfaceInfo&)>(
                            [](const kv::netdiag::OutboundInterfaceInfo& i) {
                                return i.IP.toString() + "/" + std::to_string(i.MaskBits) + " " +
                                       i.HardwareAddr;
                            }));
    });
    timed("DefaultGatewayIP", [&] { return describe(kv::netdiag::DefaultGatewayIP(), ipText); });
    timed("DetectConnectionType", [] {
        kv::netdiag::ConnectionInfo c = kv::netdiag::DetectConnectionType();
        // Empty fields keep their bars, so positions stay fixed: nothing detected prints as
        // "Unknown||||".
        return std::string(connectionTypeText(c.Type)) + "|" + c.Interface + "|" + c.SSID + "|" +
               c.LinkSpeed + "|" + c.Duplex;
    });
    // Lives outside both operations because the first fills it and the second reads it; their
    // order must stay.
    std::vector<kv::netdiag::DNSServer> servers;
    timed("ListDNSServers", [&] {
        servers = kv::netdiag::ListDNSServers();
        std::string out = std::to_string(servers.size());
        for (const auto& s : servers) {
            out += " " + s.Address;
        }
        return out;
    });
    timed("CheckDNSServerAvailability", [&] {
        std::string out;
        for (const auto& s : kv::netdiag::CheckDNSServerAvailability(servers)) {
            out += s.Address + (s.Alive ? "=alive " : "=dead ");
        }
        return out;
    });
    timed("CheckDNSHosts", [&] {
        // The empty name appears in the output as "=ok" or "=fail" if CheckDNSHosts does not drop
        // it.
        std::vector<std::string> hosts = {"localhost", ""};
        // Without a domain the name would end in a bare dot.
        if (!domain.empty()) {
            hosts.push_back("kelvora-probe." + domain);
        }
        std::string out;
        for (const auto& c : kv::netdiag::CheckDNSHosts(hosts)) {
            out += c.Host + (c.Success ? "=ok " : "=fail ");
        }
        return out;
    });
    timed("DomainControllerHost", [&] {
        auto r = kv::netdiag::DomainControllerHost(domain);
        return r.ok() ? "ok " + *r : "error " + r.error().text();
    });
    timed("DomainControllerFQDN", [&] {
        auto r = kv::netdiag::DomainControllerFQDN(domain);
        return r.ok() ? "ok " + *r : "error " + r.error().text();
    });
    for (const std::string& host : pingHosts) {
        // The temporary string lives until the whole call has returned, so the pointer stays valid
        // while the name is printed.
        timed(("PingOnce " + host).c_str(), [&] {
            kv::netdiag::PingResult r = kv::netdiag::PingOnce({"probe", host});
            // A failure without a LastError prints "error " with nothing after it.
            return r.Success ? "ok " + std::to_string(r.AvgRTT.count()) + " ms"
                             : "error " + (r.LastError ? r.LastError->text() : std::string());
        });
    }
    return 0;
}
