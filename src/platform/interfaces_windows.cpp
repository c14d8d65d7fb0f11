// The interface table on Windows: the IP helper's adapter table, asked once for both
// families with prefixes, gateways and WINS servers, and copied into plain records.

// Winsock must come before the IP helper header.
#include <winsock2.h>
#include <ws2tcpip.h>
// (keep this order)
#include <iphlpapi.h>

#include <cstdint>
#include <vector>

#include "common/socket_address.h"
#include "platform/interfaces.h"
#include "platform/windows_text.h"

namespace kv::platform {

namespace {

// GAA_FLAG_INCLUDE_PREFIX | GAA_FLAG_INCLUDE_WINS_INFO | GAA_FLAG_INCLUDE_GATEWAYS
constexpr ULONG kFlags = 0x10 | 0x40 | 0x80;
constexpr ULONG kFirstBufferSize = 15000;
constexpr int kMaxAttempts = 3;
constexpr ULONG kDhcpEnabled = 0x4;  // IP_ADAPTER_DHCP_ENABLED

// The adapter table: a zeroed buffer of 15000 bytes first and, while the system reports
// an overflow with a larger size, at most two more attempts with the size it asks for.
// The buffer is made of 8-byte units so that the table's records stay aligned.
Result<std::vector<std::uint64_t>> adapterTable() {
    ULONG size = kFirstBufferSize;
    std::vector<std::uint64_t> buffer;
    for (int attempt = 1; attempt <= kMaxAttempts; ++attempt) {
        buffer.assign((static_cast<std::size_t>(size) + 7) / 8, 0);
        ULONG asked = size;
        const ULONG rc =
            ::GetAdaptersAddresses(AF_UNSPEC, kFlags, nullptr,
                                   reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()), &asked);
        if (rc == NO_ERROR) {
            return buffer;
        }
        if (rc == ERROR_NO_DATA) {
            return std::vector<std::uint64_t>();  // no adapter at all
        }
        if (rc != ERROR_BUFFER_OVERFLOW) {
            return Error::wrap("GetAdaptersAddresses: %w", Error(windowsErrorText(rc)));
        }
        if (asked <= size) {
            break;
        }
        size = asked;
    }
    return Error("GetAdaptersAddresses buffer overflow");
}

// An address of the table: IPv4 when at least 16 bytes long with family AF_INET, IPv6
// when at least 28 bytes long with family AF_INET6; anything else gives nothing.
std::optional<IPAddress> tableAddress(const SOCKET_ADDRESS& sa) {
    if (sa.iSockaddrLength < 0) {
        return std::nullopt;
    }
    return decodeSocketAddress(sa.lpSockaddr, static_cast<std::size_t>(sa.iSockaddrLength));
}

// The addresses of one of the table's lists (gateways, DNS or WINS servers), in order.
template <class Entry>
std::vector<IPAddress> addressList(const Entry* first) {
    std::vector<IPAddress> out;
    for (const Entry* e = first; e != nullptr; e = e->Next) {
        if (auto ip = tableAddress(e->Address)) {
            out.push_back(*ip);
        }
    }
    return out;
}

AddressOrigin originOf(IP_SUFFIX_ORIGIN origin) {
    const auto value = static_cast<int>(origin);
    return value >= 0 && value <= static_cast<int>(AddressOrigin::Random)
               ? static_cast<AddressOrigin>(value)
               : AddressOrigin::Other;
}

AddressState stateOf(IP_DAD_STATE state) {
    const auto value = static_cast<int>(state);
    return value >= 0 && value <= static_cast<int>(AddressState::Preferred)
               ? static_cast<AddressState>(value)
               : AddressState::Invalid;
}

NetworkInterface record(const IP_ADAPTER_ADDRESSES& a) {
    NetworkInterface n;
    n.name = a.FriendlyName != nullptr ? fromWide(a.FriendlyName) : "";
    n.description = a.Description != nullptr ? fromWide(a.Description) : "";
    n.index = a.IfIndex != 0 ? a.IfIndex : a.Ipv6IfIndex;
    const ULONG hwLength = a.PhysicalAddressLength < MAX_ADAPTER_ADDRESS_LENGTH
                               ? a.PhysicalAddressLength
                               : MAX_ADAPTER_ADDRESS_LENGTH;
    n.hardwareAddress.assign(a.PhysicalAddress, a.PhysicalAddress + hwLength);
    n.operStatus = static_cast<int>(a.OperStatus);
    n.ifType = a.IfType;
    n.up = a.OperStatus == IfOperStatusUp;
    n.enabled = n.up;
    n.loopback = a.IfType == IF_TYPE_SOFTWARE_LOOPBACK;
    n.mtu = a.Mtu;
    n.transmitSpeedBps = a.TransmitLinkSpeed;
    n.receiveSpeedBps = a.ReceiveLinkSpeed;
    n.dhcpEnabled = (a.Flags & kDhcpEnabled) != 0;
    n.dhcpServer = tableAddress(a.Dhcpv4Server).value_or(IPAddress());
    for (const IP_ADAPTER_UNICAST_ADDRESS* u = a.FirstUnicastAddress; u != nullptr; u = u->Next) {
        std::optional<IPAddress> ip = tableAddress(u->Address);
        if (!ip) {
            continue;
        }
        InterfaceAddress entry;
        entry.ip = *ip;
        entry.prefixLength = u->OnLinkPrefixLength;
        entry.state = stateOf(u->DadState);
        entry.origin = originOf(u->SuffixOrigin);
        n.addresses.push_back(entry);
    }
    n.gateways = addressList(a.FirstGatewayAddress);
    n.dnsServers = addressList(a.FirstDnsServerAddress);
    n.dnsSuffix = a.DnsSuffix != nullptr ? fromWide(a.DnsSuffix) : "";
    n.winsServers = addressList(a.FirstWinsServerAddress);
    return n;
}

}  // namespace

Result<std::vector<NetworkInterface>> listNetworkInterfaces() {
    Result<std::vector<std::uint64_t>> table = adapterTable();
    if (!table) {
        return table.error();
    }
    std::vector<NetworkInterface> interfaces;
    const auto* first =
        table->empty() ? nullptr : reinterpret_cast<const IP_ADAPTER_ADDRESSES*>(table->data());
    for (const IP_ADAPTER_ADDRESSES* a = first; a != nullptr; a = a->Next) {
        interfaces.push_back(record(*a));
    }
    return interfaces;
}

}  // namespace kv::platform
