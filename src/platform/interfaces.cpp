/*
 * Finds which interface carries an address and turns a network mask into a prefix length.
 * interfaceHolding puts the question to addressEntry for one interface after another, so both
 * share one equality test. The pointers they return lead into the caller's table and last only
 * while it stays unchanged.
 */
#include "platform/interfaces.h"

#include "platform/sockets.h"

namespace kv::platform {

Result<IPAddress> outboundAddress() {
    return udpLocalAddressFor("8.8.8.8", "80");
}

const InterfaceAddress* addressEntry(const NetworkInterface& iface, const IPAddress& ip) {
    for (const InterfaceAddress& entry : iface.addresses) {
        if (entry.ip == ip) {
            return &entry;
        }
    }
    return nullptr;
}

const NetworkInterface* interfaceHolding(const std::vector<NetworkInterface>& interfaces,
                                         const IPAddress& ip) {
    // An empty address is turned away before the search, so it cannot match an entry that is empty
    // too.
    if (ip.empty()) {
        return nullptr;
    }
    for (const NetworkInterface& iface : interfaces) {
        if (addressEntry(iface, ip) != nullptr) {
            return &iface;
        }
    }
    return nullptr;
}

int prefixLengthOfMask(std::span<const std::uint8_t> mask) {
    int ones = 0;
    bool zeroSeen = false;
    for (std::uint8_t byte : mask) {
        for (int bit = 7; bit >= 0; --bit) {
            const bool one = ((byte >> bit) & 1) != 0;
            if (one && zeroSeen) {
                return -1;
            }
            if (one) {
                ++ones;
            } else {
                zeroSeen = true;
            }
        }
    }
    return ones;
}

}  // namespace kv::platform
