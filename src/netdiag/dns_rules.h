#pragma once
// Platform-neutral parts of the DNS operations: merging configured server lists, the
// endpoint of a server, and reading resolv.conf.

#include <string>
#include <string_view>
#include <vector>

#include "common/error.h"
#include "netdiag/dns_records.h"
#include "platform/wmi_rows.h"

namespace kv::netdiag {

// A row of Win32_NetworkAdapterConfiguration, fields named after the WMI properties.
struct win32NetworkAdapterConfiguration {
    bool IPEnabled = false;
    std::vector<std::string> DNSServerSearchOrder;

    static std::vector<platform::WmiField<win32NetworkAdapterConfiguration>> wmiFields() {
        return {{"IPEnabled", &win32NetworkAdapterConfiguration::IPEnabled},
                {"DNSServerSearchOrder", &win32NetworkAdapterConfiguration::DNSServerSearchOrder}};
    }
};

inline constexpr std::string_view kDNSServerQuery =
    "SELECT IPEnabled, DNSServerSearchOrder FROM Win32_NetworkAdapterConfiguration WHERE "
    "IPEnabled = True";

// The servers of the rows in row order, each once.
std::vector<DNSServer> dnsServersFromRows(
    const std::vector<win32NetworkAdapterConfiguration>& rows);

// Appends every non-empty address not taken yet, in order, with Alive false.
void appendDNSServers(std::vector<DNSServer>& servers, const std::vector<std::string>& addresses);

// "addr:53", or "[addr]:53" when the address holds a ":".
std::string dnsServerEndpoint(std::string_view address);

struct HostPort {
    std::string host;
    std::string port;
};

// Splits "host:port" or "[host]:port"; malformed text (a missing port, stray brackets,
// several colons outside brackets) is an error.
Result<HostPort> splitHostPort(std::string_view endpoint);

// The "nameserver" addresses of a resolv.conf, in order.
std::vector<std::string> parseResolvConfNameservers(std::string_view text);

// True when there is at least one server and every one is a local stub resolver
// (an address in 127.0.0.0/8, or ::1).
bool onlyLocalStubs(const std::vector<std::string>& nameservers);

}  // namespace kv::netdiag
