#pragma once
// The adapter card of the configuration window: identity, state, speed, MTU and DHCP,
// then the IPv4 and IPv6 address blocks, then gateways and name servers.

#include <string>
#include <string_view>

#include "hwconfig/card_content.h"
#include "netdiag/adapter_detail.h"

namespace kv::hwconfig {

// "1 Gbps" when both directions agree, else "TX: …, RX: …" with the known ones; empty
// when neither speed is known.
std::string formatAdapterSpeed(const netdiag::AdapterDetail& a);

CardContent buildAdapterCard(const netdiag::AdapterDetail& a, std::string_view lang);

}  // namespace kv::hwconfig
