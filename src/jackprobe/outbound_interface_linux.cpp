#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "jackprobe/outbound_interface.h"

namespace jackprobe {
namespace {

std::string errnoText(int e) {
    return std::strerror(e);
}

bool fromSockaddr(const sockaddr* sa, LocalAddress& out) {
    if (sa == nullptr) {
        return false;
    }
    char text[INET6_ADDRSTRLEN] = {};
    if (sa->sa_family == AF_INET) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(sa);
        out = {};
        out.isV4 = true;
        std::memcpy(out.bytes.data(), &in->sin_addr, 4);
        inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
    } else if (sa->sa_family == AF_INET6) {
        const auto* in6 = reinterpret_cast<const sockaddr_in6*>(sa);
        out = {};
        std::memcpy(out.bytes.data(), &in6->sin6_addr, 16);
        inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof text);
    } else {
        return false;
    }
    out.text = text;
    return true;
}

// The prefix length of a netmask.
int prefixLength(const sockaddr* mask) {
    const std::uint8_t* bytes = nullptr;
    int size = 0;
    if (mask->sa_family == AF_INET) {
        bytes = reinterpret_cast<const std::uint8_t*>(
            &reinterpret_cast<const sockaddr_in*>(mask)->sin_addr);
        size = 4;
    } else if (mask->sa_family == AF_INET6) {
        bytes = reinterpret_cast<const std::uint8_t*>(
            &reinterpret_cast<const sockaddr_in6*>(mask)->sin6_addr);
        size = 16;
    } else {
        return -1;
    }
    int bits = 0;
    for (int i = 0; i < size; ++i) {
        for (int b = 7; b >= 0 && (bytes[i] >> b & 1) != 0; --b) {
            ++bits;
        }
        if (bytes[i] != 0xff) {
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
        const int e = errno;
        ::close(fd);
        return kv::Error("dial udp 8.8.8.8:80: connect: " + errnoText(e));
    }
    sockaddr_storage local{};
    socklen_t length = sizeof local;
    const int rc = ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length);
    const int e = errno;
    ::close(fd);
    if (rc != 0) {
        return kv::Error("getsockname: " + errnoText(e));
    }
    LocalAddress ip;
    if (!fromSockaddr(reinterpret_cast<const sockaddr*>(&local), ip)) {
        return kv::Error("getsockname: not an IP address");
    }
    return ip;
}

kv::Result<std::string> interfaceNameForIP(const LocalAddress& ip) {
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) {
        return kv::Error("getifaddrs: " + errnoText(errno));
    }
    std::string found;
    for (const ifaddrs* ifa = list; ifa != nullptr && found.empty(); ifa = ifa->ifa_next) {
        LocalAddress address;
        if (ifa->ifa_netmask == nullptr || !fromSockaddr(ifa->ifa_addr, address)) {
            continue;
        }
        if (networkContains(address, prefixLength(ifa->ifa_netmask), ip)) {
            found = ifa->ifa_name;
        }
    }
    ::freeifaddrs(list);
    if (found.empty()) {
        return kv::Error("no interface for " + ip.text);
    }
    return found;
}

}  // namespace jackprobe
