#pragma once
// The interface that carries this computer's outbound traffic: the local address of a
// UDP socket "connected" to 8.8.8.8 port 80 (connecting a UDP socket only chooses the
// route and the local address; nothing is sent), and the interface holding it.

#include <string>

#include "common/error.h"
#include "common/ip_address.h"

namespace jackprobe {

// The local address of the outbound route; the error of the connection step unchanged.
kv::Result<kv::IPAddress> outboundIP();

// The name of the interface holding `ip` (kv::platform::interfaceHolding): the friendly
// connection name on Windows ("Ethernet"), the kernel name on Linux ("enp3s0"). Error
// "no interface for <ip>".
kv::Result<std::string> interfaceNameForIP(const kv::IPAddress& ip);

}  // namespace jackprobe
