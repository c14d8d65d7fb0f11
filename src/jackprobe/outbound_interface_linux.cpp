/*
 * Finds the local address the kernel chooses for outbound IPv4 traffic, and the interface that
 * matches a given address. outboundIP connects a UDP socket and reads its local end back;
 * interfaceNameForIP walks the system's address list and compares by prefix, with the length that
 * prefixLength takes from the netmask. Failed system calls become error texts that name the call.
 */
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/socket_address.h"
#include "jackprobe/outbound_interface.h"

namespace jackprobe {
namespace {

std::string errnoText(int e) {
    return std::strerror(e);
}

// The prefix length of a netmask.
int prefixLength(const sockaddr* mask) {
    // A mask that does not decode to an IP address gives -1, which is no real prefix length.
    std::optional<kv::IPAddress> decoded = kv::decodeSocketAddress(mask);
    if (!decoded) {
        return -1;
    }
    const std::span<const std::uint8_t> bytes = decoded->octets();
    int bits = 0;
    for (const std::uint8_t octet : bytes) {
        for (int b = 7; b >= 0 && (octet >> b & 1) != 0; --b) {
            ++bits;
        }
        if (octet != 0xff) {
            break;
        }
    }
    return bits;
}

}  // namespace

kv::Result<LocalAddress> outboundIP() {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return kv::Error("dial udp 8.8.8.8:80: socket: " + errnoText(errno));
    }
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(80);
    inet_pton(AF_INET, "8.8.8.8", &target.sin_addr);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&target), sizeof target) != 0) {
        // Saved before the close, which may change errno.
        const int e = errno;
        ::close(fd);
        return kv::Error("dial udp 8.8.8.8:80: connect: " + errnoText(e));
    }
    sockaddr_storage local{};
    // Goes in as the room available and comes back as the size of the address, which the decoding
    // needs.
    socklen_t length = sizeof local;
    const int rc = ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length);
    const int e = errno;
    ::close(fd);
    if (rc != 0) {
        return kv::Error("getsockname: " + errnoText(e));
    }
    std::optional<LocalAddress> ip = kv::decodeSocketAddress(
        reinterpret_cast<const sockaddr*>(&local), static_cast<std::size_t>(length));
    if (!ip) {
        return kv::Error("getsockname: not an IP address");
    }
    return *ip;
}

kv::Result<std::string> interfaceNameForIP(const LocalAddress& ip) {
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) {
        return kv::Error("getifaddrs: " + errnoText(errno));
    }
    std::string found;
    // The first match ends the walk, so the system's order decides when several entries fit. An
    // interface appears once for each of its addresses.
    for (const ifaddrs* ifa = list; ifa != nullptr && found.empty(); ifa = ifa->ifa_next) {
        std::optional<LocalAddress> address = kv::decodeSocketAddress(ifa->ifa_addr);
        // An entry without a netmask or a decoded address gives nothing to compare.
        if (ifa->ifa_netmask == nullptr || !address) {
            continue;
        }
        if (address->prefixContains(prefixLength(ifa->ifa_netmask), ip)) {
            // Copied into the string here, because the name's memory goes with the list.
            found = ifa->ifa_name;
        }
    }
    ::freeifaddrs(list);
    // Tested after the list is freed, so that success and failure both release it.
    if (found.empty()) {
        return kv::Error("no interface for " + ip.toString());
    }
    return found;
}

}  // namespace jackprobe
