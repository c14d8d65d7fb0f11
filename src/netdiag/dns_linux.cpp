// Linux: the servers the system resolver is configured with. When resolv.conf names only
// a local stub resolver (systemd-resolved's 127.0.0.53), the servers it forwards to are
// read from the resolver's own file.

#include <fstream>
#include <optional>
#include <string>

#include "netdiag/dns.h"
#include "netdiag/dns_rules.h"

namespace kv::netdiag {

namespace {

constexpr std::size_t kMaxResolvConf = 1024 * 1024;

std::optional<std::string> readFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::string text(kMaxResolvConf, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    if (in.bad()) {
        return std::nullopt;
    }
    text.resize(static_cast<std::size_t>(in.gcount()));
    return text;
}

}  // namespace

std::vector<DNSServer> ListDNSServers() {
    std::optional<std::string> conf = readFile("/etc/resolv.conf");
    if (!conf) {
        return {};
    }
    std::vector<std::string> addresses = parseResolvConfNameservers(*conf);
    if (onlyLocalStubs(addresses)) {
        if (auto upstream = readFile("/run/systemd/resolve/resolv.conf")) {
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
