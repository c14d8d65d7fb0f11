// Fuzzes the reading of resolv.conf and what is done with each server: the address text
// (written again, it reads back the same), the local-stub test and the endpoint, which
// splits back into the server and port 53.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "common/ip_address.h"
#include "fuzz_check.h"
#include "netdiag/dns_rules.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kv;
    using namespace kv::netdiag;
    using kv::IPAddress;
    const std::string_view text = kv::fuzz::asText(data, size);
    const std::vector<std::string> servers = parseResolvConfNameservers(text);
    for (const std::string& server : servers) {
        FUZZ_CHECK(!server.empty() && server.find_first_of(" \t#;") == std::string::npos);
        FUZZ_CHECK(kv::fuzz::contains(text, server));
        if (const std::optional<IPAddress> ip = IPAddress::parse(server)) {
            FUZZ_CHECK(!ip->empty());
            FUZZ_CHECK(IPAddress::parse(ip->toString()) == ip);
        }
        if (server.find_first_of("[]") == std::string::npos) {
            const kv::Result<HostPort> split = splitHostPort(dnsServerEndpoint(server));
            FUZZ_CHECK(split.ok() && split->host == server && split->port == "53");
        }
    }
    if (onlyLocalStubs(servers)) {
        FUZZ_CHECK(!servers.empty());
    }
    return 0;
}
