#pragma once
// The records of the DNS checks: a configured server and a test host name.

#include <string>

namespace kv::netdiag {

struct DNSServer {
    std::string Address;  // as configured: an IPv4 or IPv6 address literal
    bool Alive = false;
};

struct DNSHostCheck {
    std::string Host;
    bool Success = false;
};

}  // namespace kv::netdiag
