/*
 * Prepares DNS server lists and endpoints without touching the system. Lists from WMI rows are
 * merged through appendDNSServers, which keeps the first occurrence of an address and so the
 * configured order. dnsServerEndpoint and splitHostPort are counterparts: the first adds brackets
 * and port to an address, the second takes them apart again. The resolv.conf reader supplies the
 * addresses that onlyLocalStubs judges.
 */
#include "netdiag/dns_rules.h"

#include <algorithm>

#include "common/ip_address.h"
#include "common/text.h"
#include "netdiag/line_scan.h"

namespace kv::netdiag {

void appendDNSServers(std::vector<DNSServer>& servers, const std::vector<std::string>& addresses) {
    for (const std::string& address : addresses) {
        if (address.empty()) {
            continue;
        }
        // Searches the growing result, so duplicates within one list are caught as well as those
        // from earlier calls. The comparison is by text: two spellings of one IPv6 address count
        // as two servers.
        bool taken = std::any_of(servers.begin(), servers.end(),
                                 [&](const DNSServer& s) { return s.Address == address; });
        if (!taken) {
            servers.push_back({address, false});
        }
    }
}

std::vector<DNSServer> dnsServersFromRows(
    const std::vector<win32NetworkAdapterConfiguration>& rows) {
    std::vector<DNSServer> servers;
    for (const win32NetworkAdapterConfiguration& row : rows) {
        appendDNSServers(servers, row.DNSServerSearchOrder);
    }
    return servers;
}

std::string dnsServerEndpoint(std::string_view address) {
    // Built by appending: "[" + text trips GCC 12's -Wrestrict at -O3.
    const bool ipv6 = address.find(':') != std::string_view::npos;
    std::string endpoint;
    if (ipv6) {
        endpoint += '[';
    }
    endpoint += address;
    endpoint += ipv6 ? "]:53" : ":53";
    return endpoint;
}

Result<HostPort> splitHostPort(std::string_view endpoint) {
    auto fail = [&](std::string_view why) {
        return Error("address " + std::string(endpoint) + ": " + std::string(why));
    };
    // The last colon is the port separator; the branches below refuse text in which it belongs to
    // the address.
    std::size_t colon = endpoint.rfind(':');
    if (colon == std::string_view::npos) {
        return fail("missing port in address");
    }
    std::string_view host;
    if (!endpoint.empty() && endpoint.front() == '[') {
        std::size_t close = endpoint.find(']');
        if (close == std::string_view::npos) {
            return fail("missing ']' in address");
        }
        // The port colon must directly follow the bracket. "[::1]:53" has the bracket at 4 and the
        // colon at 5 and passes; "[::1]" has its last colon at 2 and ends after the bracket, so
        // the port is missing; "[::1]x:53" has stray text.
        if (close + 1 != colon) {
            return fail(close + 1 == endpoint.size() ? "missing port in address"
                                                     : "unexpected text after ']'");
        }
        host = endpoint.substr(1, close - 1);
        if (host.find('[') != std::string_view::npos || host.find(']') != std::string_view::npos) {
            return fail("unexpected bracket in address");
        }
    } else {
        host = endpoint.substr(0, colon);
        // Catches IPv6 without brackets: "fe80::1" is cut at its last colon, which leaves "fe80:"
        // as the host.
        if (host.find(':') != std::string_view::npos) {
            return fail("too many colons in address");
        }
        if (host.find('[') != std::string_view::npos || host.find(']') != std::string_view::npos) {
            return fail("unexpected bracket in address");
        }
    }
    return HostPort{std::string(host), std::string(endpoint.substr(colon + 1))};
}

std::vector<std::string> parseResolvConfNameservers(std::string_view text) {
    // The status of the scan is dropped, so servers listed before a too-long line are still
    // returned.
    std::vector<std::string> servers;
    (void)scanLines(text, [&](std::string_view raw) {
        std::string_view line = trimSpace(raw);
        if (line.empty() || line.front() == '#' || line.front() == ';') {
            return true;
        }
        constexpr std::string_view kKey = "nameserver";
        // The keyword must be followed by a blank, which rules out longer words such as
        // "nameservers". The size test comes first so that the index after the keyword exists.
        if (!line.starts_with(kKey) || line.size() == kKey.size() ||
            (line[kKey.size()] != ' ' && line[kKey.size()] != '\t')) {
            return true;
        }
        std::string_view value = trimSpace(line.substr(kKey.size()));
        std::size_t end = value.find_first_of(" \t#;");
        value = value.substr(0, end);
        if (!value.empty()) {
            servers.emplace_back(value);
        }
        return true;
    });
    return servers;
}

bool onlyLocalStubs(const std::vector<std::string>& nameservers) {
    // Without this test an empty list would pass through the loop and count as all stubs.
    if (nameservers.empty()) {
        return false;
    }
    const IPAddress loopback6 = *IPAddress::parse("::1");
    for (const std::string& server : nameservers) {
        // Text that is not an address cannot be shown to be a stub, so it makes the answer false.
        auto ip = IPAddress::parse(server);
        if (!ip) {
            return false;
        }
        bool stub = (ip->is4() && ip->v4Bytes()[0] == 127) || *ip == loopback6;
        if (!stub) {
            return false;
        }
    }
    return true;
}

}  // namespace kv::netdiag
