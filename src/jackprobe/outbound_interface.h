#pragma once
// The interface that carries this computer's outbound traffic: the local address of a
// UDP socket "connected" to 8.8.8.8 port 80 (connecting a UDP socket only chooses the
// route and the local address; nothing is sent), and the interface holding it.

#include <array>
#include <cstdint>
#include <string>

#include "common/error.h"
#include "common/socket_address.h"

namespace jackprobe {

// An address of this computer: octets and text.
using LocalAddress = kv::SocketAddress;

// The local address of the outbound route; the error of the connection step unchanged.
kv::Result<LocalAddress> outboundIP();

// The name of the first interface, in the system's order, with an address whose network
// (address and prefix length) contains `ip`: the friendly connection name on Windows
// ("Ethernet"), the kernel name on Linux ("enp3s0"). Error "no interface for <ip>".
kv::Result<std::string> interfaceNameForIP(const LocalAddress& ip);

// True when `ip` lies in the network of `address` with `prefixLength` bits; both of the
// same family (an IPv4-mapped IPv6 address counts as IPv4).
bool networkContains(const LocalAddress& address, int prefixLength, const LocalAddress& ip);

}  // namespace jackprobe
