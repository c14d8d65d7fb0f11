#pragma once
// The measurements the diagnostics panel and the support report take, behind one small
// interface: the real one asks the system through the network and identity facts, tests
// hand in stand-ins that answer at once, slowly, or not at all. Every operation blocks
// and may be called from any thread at the same time as the others.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.h"
#include "netdiag/dc.h"
#include "netdiag/dns.h"
#include "netdiag/network.h"
#include "netdiag/ping.h"
#include "sysinfo/device.h"

namespace kv::services {

class NetworkOperations {
  public:
    virtual ~NetworkOperations() = default;

    virtual kv::sysinfo::IdentityInfo GetIdentityInfo() = 0;
    virtual Result<kv::netdiag::OutboundInterfaceInfo> GetOutboundInterfaceInfo() = 0;
    virtual Result<kv::IPAddress> DefaultGatewayIP() = 0;
    virtual kv::netdiag::ConnectionInfo DetectConnectionType() = 0;
    virtual std::vector<kv::netdiag::DNSServer> ListDNSServers() = 0;
    virtual std::vector<kv::netdiag::DNSServer> CheckDNSServerAvailability(
        const std::vector<kv::netdiag::DNSServer>& servers) = 0;
    virtual std::vector<kv::netdiag::DNSHostCheck> CheckDNSHosts(
        const std::vector<std::string>& hosts) = 0;
    virtual Result<std::string> DomainControllerHost(std::string_view domain) = 0;
    virtual Result<std::string> DomainControllerFQDN(std::string_view domain) = 0;
    virtual kv::netdiag::PingResult PingOnce(const kv::netdiag::PingTarget& target) = 0;
};

// The operations of this computer: the network facts and the identity facts.
std::shared_ptr<NetworkOperations> systemNetworkOperations();

}  // namespace kv::services
