/*
 * Binds the operations interface to this computer: each override passes its arguments to the free
 * function of the same name and hands the answer back unchanged.
 */
#include "services/network_operations.h"

namespace kv::services {

namespace {

// The namespace qualification in the bodies is needed: inside a member function the bare name
// finds the member first, so an unqualified GetIdentityInfo() would call itself without end.
class SystemNetworkOperations final : public NetworkOperations {
  public:
    kv::sysinfo::IdentityInfo GetIdentityInfo() override { return kv::sysinfo::GetIdentityInfo(); }
    Result<kv::netdiag::OutboundInterfaceInfo> GetOutboundInterfaceInfo() override {
        return kv::netdiag::GetOutboundInterfaceInfo();
    }
    Result<kv::IPAddress> DefaultGatewayIP() override { return kv::netdiag::DefaultGatewayIP(); }
    // Returns a plain value, not a Result, so there is no separate error for a caller to test;
    // whatever a failed detection looks like has to show in the value itself.
    kv::netdiag::ConnectionInfo DetectConnectionType() override {
        return kv::netdiag::DetectConnectionType();
    }
    std::vector<kv::netdiag::DNSServer> ListDNSServers() override {
        return kv::netdiag::ListDNSServers();
    }
    std::vector<kv::netdiag::DNSServer> CheckDNSServerAvailability(
        const std::vector<kv::netdiag::DNSServer>& servers) override {
        return kv::netdiag::CheckDNSServerAvailability(servers);
    }
    std::vector<kv::netdiag::DNSHostCheck> CheckDNSHosts(
        const std::vector<std::string>& hosts) override {
        return kv::netdiag::CheckDNSHosts(hosts);
    }
    Result<std::string> DomainControllerHost(std::string_view domain) override {
        return kv::netdiag::DomainControllerHost(domain);
    }
    Result<std::string> DomainControllerFQDN(std::string_view domain) override {
        return kv::netdiag::DomainControllerFQDN(domain);
    }
    kv::netdiag::PingResult PingOnce(const kv::netdiag::PingTarget& target) override {
        return kv::netdiag::PingOnce(target);
    }
};

}  // namespace

// Each call makes a new object; as the class has no fields, two of them behave alike.
std::shared_ptr<NetworkOperations> systemNetworkOperations() {
    return std::make_shared<SystemNetworkOperations>();
}

}  // namespace kv::services
