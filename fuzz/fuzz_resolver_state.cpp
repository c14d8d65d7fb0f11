// Fuzzes the resolver and lease files the adapter inventory reads on Linux: the values
// of a state file, the server list and domains taken from them, and resolv.conf's search
// domain. Every value found is text of the input; every server reads back from its text.
#include <cstddef>
#include <cstdint>

#include "fuzz_check.h"
#include "netdiag/adapter_linux_rules.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kv;
    using namespace kv::netdiag;
    const std::string_view text = kv::fuzz::asText(data, size);
    for (std::string_view key : {"SERVERS", "DOMAINS", "SERVER_ADDRESS"}) {
        if (const auto value = stateFileValue(text, key)) {
            FUZZ_CHECK(kv::fuzz::contains(text, *value));
        }
    }
    for (const IPAddress& ip : resolvedServers(text)) {
        FUZZ_CHECK(!ip.empty());
        FUZZ_CHECK(IPAddress::parse(ip.toString()) == ip);
    }
    const std::string domain = firstSearchDomain(text);
    FUZZ_CHECK(kv::fuzz::contains(text, domain) && !domain.starts_with('~'));
    FUZZ_CHECK(kv::fuzz::contains(text, resolvConfSearchDomain(text)));
    return 0;
}
