// See adapter_card.h.

#include "hwconfig/adapter_card.h"

#include <vector>

#include "catalog/i18n.h"

namespace kv::hwconfig {

namespace {

using kv::netdiag::AddressDetail;
using kv::catalog::tr;

// Puts ", " between items once there is text before them, so {"a", "b"} gives "a, b" and an empty
// list gives an empty string.
std::string joined(const std::vector<std::string>& items) {
    std::string out;
    for (const std::string& item : items) {
        if (!out.empty()) {
            out += ", ";
        }
        out += item;
    }
    return out;
}

// Adds one titled block for a single address family, or nothing at all for an empty list, so no
// separator or heading stands without rows. `ipv6` must match the addresses passed, because it
// picks the heading and the row layout for the whole block.
void addAddressBlock(CardContent& card, const std::vector<const AddressDetail*>& addresses,
                     bool ipv6, std::string_view lang) {
    if (addresses.empty()) {
        return;
    }
    card.addSeparator();
    card.addSectionLabel(tr(lang, ipv6 ? "netconfig_ipv6_title" : "netconfig_ipv4_title"));
    for (const AddressDetail* address : addresses) {
        if (ipv6) {
            // The prefix stands beside the address; an IPv4 address has its mask instead.
            card.addRow(tr(lang, "netconfig_ip_addr"),
                        address->IP + "/" + std::to_string(address->PrefixLen), true);
        } else {
            card.addRow(tr(lang, "netconfig_ip_addr"), address->IP, true);
            if (!address->SubnetMask.empty()) {
                card.addRow(tr(lang, "netconfig_subnet_mask"), address->SubnetMask, true);
            }
        }
        // The origin row closes each address's group in both families, which keeps several
        // addresses in one block apart.
        card.addRow(tr(lang, "netconfig_origin"), address->Origin);
    }
}

}  // namespace

std::string formatAdapterSpeed(const netdiag::AdapterDetail& a) {
    const std::string tx = netdiag::FormatSpeed(a.TransmitSpeedBps);
    const std::string rx = netdiag::FormatSpeed(a.ReceiveSpeedBps);
    // Compares the formatted texts, not the numbers, so two rates that FormatSpeed writes alike
    // share one text. Past this point at least one text is not empty.
    if (tx == rx) {
        return tx;  // one text for both directions, or empty when neither is known
    }
    std::vector<std::string> parts;
    if (!tx.empty()) {
        parts.push_back("TX: " + tx);
    }
    if (!rx.empty()) {
        parts.push_back("RX: " + rx);
    }
    // With "1 Gbps" sent and an empty receive text, the only part is "TX: 1 Gbps" and no comma
    // appears.
    return joined(parts);
}

// Rows are added in display order. Status, type, MTU and the DHCP state appear for every adapter;
// the other rows depend on a value being present.
CardContent buildAdapterCard(const netdiag::AdapterDetail& a, std::string_view lang) {
    CardContent card;
    card.title =
        a.Description.empty() ? a.FriendlyName : a.FriendlyName + " (" + a.Description + ")";
    card.addRow(tr(lang, "netconfig_status"), a.Status);
    card.addRow(tr(lang, "netconfig_type"), a.InterfaceType);
    if (!a.MACAddress.empty()) {
        card.addRow(tr(lang, "netconfig_mac"), a.MACAddress, true);
    }
    if (std::string speed = formatAdapterSpeed(a); !speed.empty()) {
        card.addRow(tr(lang, "netconfig_speed"), std::move(speed));
    }
    card.addRow(tr(lang, "netconfig_mtu"), std::to_string(a.MTU));
    card.addRow(tr(lang, "netconfig_dhcp_enabled"),
                tr(lang, a.DHCPEnabled ? "netconfig_yes" : "netconfig_no"));
    // A server address left in the record while DHCP is off is not shown.
    if (a.DHCPEnabled && !a.DHCPServer.empty()) {
        card.addRow(tr(lang, "netconfig_dhcp_server"), a.DHCPServer, true);
    }

    // Splits the addresses by family and keeps their order within each. The lists hold pointers
    // into a.Addresses, so they are valid only while `a` is alive and unchanged; the card itself
    // receives text, not these pointers.
    std::vector<const AddressDetail*> ipv4;
    std::vector<const AddressDetail*> ipv6;
    for (const AddressDetail& address : a.Addresses) {
        (address.IsIPv6 ? ipv6 : ipv4).push_back(&address);
    }
    addAddressBlock(card, ipv4, false, lang);
    addAddressBlock(card, ipv6, true, lang);

    if (!a.Gateways.empty()) {
        card.addSeparator();
        card.addRow(tr(lang, "netconfig_gateways"), joined(a.Gateways), true);
    }
    if (!a.DNSServers.empty()) {
        card.addRow(tr(lang, "netconfig_dns_servers"), joined(a.DNSServers), true);
    }
    if (!a.DNSSuffix.empty()) {
        card.addRow(tr(lang, "netconfig_dns_suffix"), a.DNSSuffix, true);
    }
    if (!a.WINSServers.empty()) {
        card.addRow(tr(lang, "netconfig_wins_servers"), joined(a.WINSServers), true);
    }
    return card;
}

}  // namespace kv::hwconfig
