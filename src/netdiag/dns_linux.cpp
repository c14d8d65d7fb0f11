// Linux: the servers the system resolver is configured with. When resolv.conf names only
// a local stub resolver (systemd-resolved's 127.0.0.53), the servers it forwards to are
// read from the resolver's own file.

#include <optional>
#include <string>

#include "common/small_file.h"
#include "netdiag/dns.h"
#include "netdiag/dns_rules.h"

namespace kv::netdiag {

namespace {

constexpr std::size_t kMaxResolvConf = 1024 * 1024;

}  // namespace

std::vector<DNSServer> ListDNSServers() {
    std::optional<std::string> conf = readSmallFile("/etc/resolv.conf", kMaxResolvConf);
    if (!conf) {
        return {};
    }
    std::vector<std::string> addresses = parseResolvConfNameservers(*conf);
    if (onlyLocalStubs(addresses)) {
        if (auto upstream = readSmallFile("/run/systemd/resolve/resolv.conf", kMaxResolvConf)) {
            std::vector<std::string> forwarded = parseResolvConfNameservers(*upstream);
            if (!forwarded.empty()) {
                addresses = std::move(forwarded);
            }
        }
    }
    std::vector<DNSServer> servers;
    appendDNSServers(servers, addresses);
    return servers;
}

}  // namespace kv::netdiag
