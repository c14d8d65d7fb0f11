/*
 * Answers both questions through the platform layer, looking up the interface in a listing made
 * anew for each call.
 */
#include "jackprobe/outbound_interface.h"

#include "platform/interfaces.h"

namespace jackprobe {

kv::Result<kv::IPAddress> outboundIP() {
    return kv::platform::outboundAddress();
}

kv::Result<std::string> interfaceNameForIP(const kv::IPAddress& ip) {
    auto interfaces = kv::platform::listNetworkInterfaces();
    if (!interfaces) {
        return interfaces.error();
    }
    const kv::platform::NetworkInterface* holder = kv::platform::interfaceHolding(*interfaces, ip);
    // Null means that the listing worked but gave no holder; a failed listing returns its own
    // error above.
    if (holder == nullptr) {
        return kv::Error("no interface for " + ip.toString());
    }
    return holder->name;
}

}  // namespace jackprobe
