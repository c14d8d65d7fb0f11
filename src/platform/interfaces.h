#pragma once
// The system's network interface table and the outbound address, one neutral entry point
// each over a thin fetcher per platform (interfaces_windows.cpp, interfaces_linux.cpp),
// used by the network facts, jackprobe and the adapter inventory alike.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "common/error.h"
#include "common/ip_address.h"
#include "platform/network_interface.h"

namespace kv::platform {

// The interface table in the system's order. Windows: one GetAdaptersAddresses call for
// both families with prefixes, gateways and WINS servers, into a buffer of 15000 bytes
// first and, while the system asks for more, at most two more attempts with the size it
// asks for ("GetAdaptersAddresses buffer overflow" after that; other failures
// "GetAdaptersAddresses: %w"). Linux: the links and addresses of rtnetlink, sysfs for
// the link kind and speed, and the default routes of /proc/net/route and
// /proc/net/ipv6_route for the gateways.
Result<std::vector<NetworkInterface>> listNetworkInterfaces();

// The local address the system picks for traffic to 8.8.8.8: a UDP socket connected to
// port 80 (only the route and the local address are chosen; nothing is sent).
Result<IPAddress> outboundAddress();

// The interface that holds `ip`: the first, in table order, with a unicast address
// equal to it (an IPv4 address equals its IPv4-mapped form); nullptr when none does.
// This is the one rule by which every part of both programs tells which interface
// carries an address.
const NetworkInterface* interfaceHolding(const std::vector<NetworkInterface>& interfaces,
                                         const IPAddress& ip);

// The entry of `iface` that holds `ip`, or nullptr.
const InterfaceAddress* addressEntry(const NetworkInterface& iface, const IPAddress& ip);

// The prefix length of a network mask when it is a run of ones followed by zeros, else -1.
int prefixLengthOfMask(std::span<const std::uint8_t> mask);

}  // namespace kv::platform
