#pragma once
// The socket and resolver calls of the network facts (sockets_linux.cpp,
// sockets_windows.cpp). A UDP connect only makes the system choose a route and a local
// address; no datagram is sent.

#include <string_view>

#include "common/error.h"
#include "common/ip_address.h"

namespace kv::platform {

// Connects a UDP socket to host:port, allowing at most two seconds, and returns the
// local address the system chose. The socket is closed on every way out.
Result<IPAddress> udpLocalAddressFor(std::string_view host, std::string_view port);

// Connects a UDP socket to host:port and closes it again; no time limit of its own.
Status udpConnect(std::string_view host, std::string_view port);

// Resolves a host name with the system resolver (any number of addresses is success).
Status resolveHost(std::string_view host);

}  // namespace kv::platform
