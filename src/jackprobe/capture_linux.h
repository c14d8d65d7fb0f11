#pragma once
// Pieces of the libpcap capture that tests reach directly.

#include <string>
#include <vector>

namespace jackprobe {

// The capture filter: frames sent to one of cdpLLDPFilterMACs.
std::string pcapFilterExpression();

// The interfaces that are switched on and carry Ethernet frames (wired or wireless, not loopback
// or tunnels), in the system's order: where the capture runs when the outbound
// interface is not known.
std::vector<std::string> ethernetInterfaceNames();

}  // namespace jackprobe
