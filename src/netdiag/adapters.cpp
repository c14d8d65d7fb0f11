// See adapters.h.

#include "netdiag/adapters.h"

#include <algorithm>
#include <cstdio>

#include "netdiag/adapters_platform.h"

namespace kv::netdiag {

namespace {

// Longer hardware addresses are cut to their first 8 bytes before formatting.
constexpr std::size_t kMaxHardwareAddress = 8;

bool listed(platform::AddressState state) {
    return state == platform::AddressState::Preferred ||
           state == platform::AddressState::Deprecated;
}

// Converts addresses to text in their given order and drops empty ones, so the lists in the record
// hold no blank strings.
std::vector<std::string> texts(const std::vector<IPAddress>& list) {
    std::vector<std::string> out;
    out.reserve(list.size());
    for (const IPAddress& ip : list) {
        if (!ip.empty()) {
            out.push_back(ip.toString());
        }
    }
    return out;
}

bool unspecified(const IPAddress& ip) {
    for (std::uint8_t b : ip.octets()) {
        if (b != 0) {
            return false;
        }
    }
    return true;
}

AdapterDetail detailOf(const platform::NetworkInterface& n) {
    AdapterDetail d;
    d.FriendlyName = n.name;
    d.Description = n.description;
    const std::span<const std::uint8_t> hw(n.hardwareAddress);
    // The min is needed because span::first with a count above the span's size is undefined
    // behaviour.
    d.MACAddress = formatMAC(hw.first(std::min(hw.size(), kMaxHardwareAddress)));
    d.Status = operStatusToString(n.operStatus);
    d.InterfaceType = ifTypeToString(n.ifType);
    d.MTU = n.mtu;
    d.TransmitSpeedBps = n.transmitSpeedBps;
    d.ReceiveSpeedBps = n.receiveSpeedBps;
    d.DHCPEnabled = n.dhcpEnabled;
    d.DNSSuffix = n.dnsSuffix;
    for (const platform::InterfaceAddress& a : n.addresses) {
        if (!listed(a.state) || a.ip.empty()) {
            continue;
        }
        AddressDetail ad;
        ad.IP = a.ip.toString();
        ad.PrefixLen = a.prefixLength;
        ad.IsIPv6 = !a.ip.is4();
        // The family is tested first because subnetMaskText sees only a number: an IPv6 /32 would
        // otherwise be given the mask 255.255.255.255.
        ad.SubnetMask = ad.IsIPv6 ? std::string() : subnetMaskText(a.prefixLength);
        // The enum's numeric values must agree with the cases in suffixOriginToString, as the cast
        // passes them on unchanged.
        ad.Origin = suffixOriginToString(static_cast<int>(a.origin));
        d.Addresses.push_back(std::move(ad));
    }
    d.Gateways = texts(n.gateways);
    d.DNSServers = texts(n.dnsServers);
    // A server left over while DHCP is off, or an all-zero address, leaves the field empty.
    if (d.DHCPEnabled && !n.dhcpServer.empty() && !unspecified(n.dhcpServer)) {
        d.DHCPServer = n.dhcpServer.toString();
    }
    d.WINSServers = texts(n.winsServers);
    return d;
}

}  // namespace

// Reads the platform's table and converts it. A failed read is passed on as its error; after a
// successful read the conversion reports no errors of its own.
Result<std::vector<AdapterDetail>> GetAllAdaptersDetail() {
    Result<std::vector<platform::NetworkInterface>> table = adapterTable();
    if (!table) {
        return table.error();
    }
    return adapterDetails(*table);
}

std::vector<AdapterDetail> adapterDetails(const std::vector<platform::NetworkInterface>& table) {
    std::vector<AdapterDetail> out;
    out.reserve(table.size());
    for (const platform::NetworkInterface& n : table) {
        // The test uses the interface type and not the loopback flag that the Linux resolver rules
        // check.
        if (n.ifType != platform::kIfTypeSoftwareLoopback) {
            out.push_back(detailOf(n));
        }
    }
    return out;
}

std::string formatMAC(std::span<const std::uint8_t> bytes) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(bytes.size() * 3);
    for (std::uint8_t b : bytes) {
        if (!text.empty()) {
            text += '-';
        }
        // The high half of the byte comes first: 0x1A gives '1' from 0x1A >> 4 and 'A' from 0x1A &
        // 0x0f.
        text += kHex[b >> 4];
        text += kHex[b & 0x0f];
    }
    return text;
}

std::string operStatusToString(int status) {
    switch (status) {
        case 1:
            return "Up";
        case 2:
            return "Down";
        case 3:
            return "Testing";
        case 5:
            return "Dormant";
        case 6:
            return "Not Present";
        case 7:
            return "Lower Layer Down";
        default:
            return "Unknown";
    }
}

std::string ifTypeToString(std::uint32_t ifType) {
    switch (ifType) {
        case platform::kIfTypeEthernet:
            return "Ethernet";
        case platform::kIfTypePPP:
            return "PPP";
        case platform::kIfTypeWiFi:
            return "WiFi";
        case platform::kIfTypeTunnel:
            return "Tunnel";
        default: {
            // Built by appending: "literal" + text trips GCC 12's -Wrestrict at -O3.
            std::string text = "Other (";
            text += std::to_string(ifType);
            text += ')';
            return text;
        }
    }
}

std::string suffixOriginToString(int origin) {
    switch (origin) {
        case 1:
            return "Manual";
        case 2:
            return "WellKnown";
        case 3:
            return "DHCP";
        default:
            return "Other";
    }
}

std::string subnetMaskText(int prefixLength) {
    if (prefixLength < 1 || prefixLength > 32) {
        return {};
    }
    const std::uint32_t mask = ~std::uint32_t{0} << (32 - prefixLength);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%u.%u.%u.%u", mask >> 24, (mask >> 16) & 0xff,
                  (mask >> 8) & 0xff, mask & 0xff);
    return buf;
}

}  // namespace kv::netdiag
