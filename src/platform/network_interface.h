#pragma once
// One entry of the system's network interface table, as both programs and the adapter
// inventory read it: identity, state, link, and the IP configuration with its address
// states. The platform fills what it knows; a fact it does not have keeps the zero value
// noted beside its field.

#include <cstdint>
#include <string>
#include <vector>

#include "common/ip_address.h"

namespace kv::platform {

// Duplicate address detection state of a unicast address (the values of
// NL_DAD_STATE / IP_DAD_STATE).
enum class AddressState : std::uint8_t {
    Invalid = 0,
    Tentative = 1,
    Duplicate = 2,
    Deprecated = 3,
    Preferred = 4,
};

// How an address's suffix (interface identifier) was set (NL_SUFFIX_ORIGIN).
enum class AddressOrigin : std::uint8_t {
    Other = 0,
    Manual = 1,
    WellKnown = 2,
    DHCP = 3,
    LinkLayerAddress = 4,
    Random = 5,
};

struct InterfaceAddress {
    IPAddress ip;
    // On-link prefix length (0 to 32 for IPv4, 0 to 128 for IPv6); -1 when the system
    // gave a mask that is not a run of ones followed by zeros.
    int prefixLength = 0;
    AddressState state = AddressState::Preferred;
    AddressOrigin origin = AddressOrigin::Other;
};

// Operational status, RFC 2863 ifOperStatus (IF_OPER_STATUS on Windows, the operstate
// of the link on Linux): 1 up, 2 down, 3 testing, 4 unknown, 5 dormant, 6 not present,
// 7 lower layer down.
inline constexpr int kOperStatusUp = 1;

// IANA interface types (ifType) the programs tell apart.
inline constexpr std::uint32_t kIfTypeOther = 1;
inline constexpr std::uint32_t kIfTypeEthernet = 6;
inline constexpr std::uint32_t kIfTypePPP = 23;
inline constexpr std::uint32_t kIfTypeSoftwareLoopback = 24;
inline constexpr std::uint32_t kIfTypeWiFi = 71;
inline constexpr std::uint32_t kIfTypeTunnel = 131;

struct NetworkInterface {
    std::string name;         // Windows: the connection's friendly name; Linux: "enp3s0"
    std::string description;  // Windows: the adapter's description; Linux: empty
    std::uint32_t index = 0;  // the interface index (IfIndex, ifi_index); 0 when unknown
    std::vector<std::uint8_t> hardwareAddress;  // empty when the interface has none
    int operStatus = 4;                         // see kOperStatusUp
    std::uint32_t ifType = kIfTypeOther;        // IANA interface type
    bool up = false;        // working: operationally up (Linux: administratively up and running)
    bool enabled = false;   // administratively up (Linux: IFF_UP); Windows: as `up`
    bool loopback = false;  // the software loopback interface
    std::uint32_t mtu = 0;
    std::uint64_t transmitSpeedBps = 0;  // 0 when unknown
    std::uint64_t receiveSpeedBps = 0;   // 0 when unknown
    bool dhcpEnabled = false;            // Linux: an IPv4 address of the link is a DHCP lease
    IPAddress dhcpServer;  // the DHCPv4 server the system names; may be unspecified (Linux: empty)
    std::vector<InterfaceAddress> addresses;  // unicast, in system order, every state
    std::vector<IPAddress> gateways;          // Linux: the default routes' gateways, by metric
    std::vector<IPAddress> dnsServers;        // Linux: empty (the resolver is system-wide)
    std::string dnsSuffix;
    std::vector<IPAddress> winsServers;
};

}  // namespace kv::platform
