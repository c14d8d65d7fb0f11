#pragma once
// The network adapter inventory: every adapter of the machine except the software
// loopback, with identity, state, link speed and IP configuration, read from the one
// interface table of the platform layer, and the translation tables that turn the
// table's numbers into the record's texts.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "common/error.h"
#include "netdiag/adapter_detail.h"
#include "platform/network_interface.h"

namespace kv::netdiag {

// This machine's adapters in the system's order. The list may be empty without an
// error; the errors are those of the interface table ("GetAdaptersAddresses buffer
// overflow", "GetAdaptersAddresses: %w", a netlink failure on Linux).
Result<std::vector<AdapterDetail>> GetAllAdaptersDetail();

// The records of an interface table: software loopback interfaces left out, unicast
// addresses only when preferred or deprecated, the DHCP server only when DHCP is on and
// the server is a real address.
std::vector<AdapterDetail> adapterDetails(const std::vector<platform::NetworkInterface>& table);

// Each byte as two upper-case hexadecimal digits, joined with "-"; "" for no bytes.
std::string formatMAC(std::span<const std::uint8_t> bytes);

// RFC 2863 operational status: "Up", "Down", "Testing", "Dormant", "Not Present",
// "Lower Layer Down"; "Unknown" for 4 and any other value.
std::string operStatusToString(int status);

// IANA interface type: "Ethernet" (6), "PPP" (23), "WiFi" (71), "Tunnel" (131), else
// "Other (n)".
std::string ifTypeToString(std::uint32_t ifType);

// Suffix origin: "Manual" (1), "WellKnown" (2), "DHCP" (3), "Other" for every other value.
std::string suffixOriginToString(int origin);

// The IPv4 mask of a prefix of 1 to 32 bits in dotted decimal; "" for any other length.
std::string subnetMaskText(int prefixLength);

}  // namespace kv::netdiag
