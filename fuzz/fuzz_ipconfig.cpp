// Fuzzes the default gateway read from `ipconfig` output. The first line of the input is
// the outbound address (an IPv4 or IPv6 text; 10.0.0.15 when it is not one), the rest the
// output. A gateway found is an IPv4 address written in the output.
#include <cstddef>
#include <cstdint>

#include "fuzz_check.h"
#include "netdiag/gateway_rules.h"
#include "netdiag/line_scan.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kv;
    using namespace kv::netdiag;
    using kv::IPAddress;
    const auto [head, output] = kv::fuzz::splitFirstLine(kv::fuzz::asText(data, size));
    const IPAddress outbound = IPAddress::parse(head).value_or(IPAddress::v4(10, 0, 0, 15));
    const kv::Result<IPAddress> gateway = gatewayFromIpconfig(output, outbound);
    if (gateway) {
        FUZZ_CHECK(gateway->is4());
        FUZZ_CHECK(kv::fuzz::contains(output, gateway->toString()));
    } else {
        FUZZ_CHECK(gateway.error().code() == kGatewayNotFound ||
                   gateway.error().code() == kLineTooLong);
    }
    return 0;
}
