/*
 * Finds the local address the system would use to reach the outside, and the name of the network
 * adapter that address belongs to. The first step lets the routing table choose by connecting a
 * UDP socket and asking for its local end. The second takes such an address and walks the adapter
 * list for a unicast prefix that contains it. Failures come back as error values whose text names
 * the call that failed.
 */
#include <winsock2.h>
#include <ws2tcpip.h>

// The IP helper declarations after the socket headers they use.
#include <iphlpapi.h>
#include <windows.h>

#include <cstring>
#include <vector>

#include "common/socket_address.h"
#include "common/windows_text.h"
#include "jackprobe/outbound_interface.h"
#include "jackprobe/winsock_windows.h"

namespace jackprobe {

kv::Result<LocalAddress> outboundIP() {
    ensureWinsock();
    const SOCKET s = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (s == INVALID_SOCKET) {
        return kv::Error("dial udp 8.8.8.8:80: socket: " + kv::windowsErrorText(WSAGetLastError()));
    }
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(80);
    inet_pton(AF_INET, "8.8.8.8", &target.sin_addr);
    // Connecting a UDP socket sends nothing and returns at once.
    if (::connect(s, reinterpret_cast<const sockaddr*>(&target), sizeof target) != 0) {
        const int e = WSAGetLastError();
        ::closesocket(s);
        return kv::Error("dial udp 8.8.8.8:80: connect: " + kv::windowsErrorText(e));
    }
    sockaddr_storage local{};
    int length = sizeof local;
    const int rc = ::getsockname(s, reinterpret_cast<sockaddr*>(&local), &length);
    // Read before closesocket, which may replace the thread's last error; the value counts only
    // when rc is not 0.
    const int e = WSAGetLastError();
    ::closesocket(s);
    if (rc != 0) {
        return kv::Error("getsockname: " + kv::windowsErrorText(e));
    }
    std::optional<LocalAddress> ip = kv::decodeSocketAddress(
        reinterpret_cast<const sockaddr*>(&local), static_cast<std::size_t>(length));
    if (!ip) {
        return kv::Error("getsockname: not an IP address");
    }
    return *ip;
}

kv::Result<std::string> interfaceNameForIP(const LocalAddress& ip) {
    const ULONG flags = GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER;
    // A first guess: when it is too small, the call writes the needed size into `size` and the
    // next attempt grows the buffer to it. The list can grow between two calls, hence up to four
    // attempts.
    ULONG size = 15000;
    std::vector<unsigned char> buffer;
    ULONG rc = ERROR_BUFFER_OVERFLOW;
    for (int attempt = 0; attempt < 4 && rc == ERROR_BUFFER_OVERFLOW; ++attempt) {
        buffer.resize(size);
        rc = GetAdaptersAddresses(AF_UNSPEC, flags, nullptr,
                                  reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()), &size);
    }
    if (rc != NO_ERROR) {
        return kv::Error("GetAdaptersAddresses: " + kv::windowsErrorText(rc));
    }
    for (auto* a = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()); a != nullptr;
         a = a->Next) {
        for (auto* u = a->FirstUnicastAddress; u != nullptr; u = u->Next) {
            std::optional<LocalAddress> address = kv::decodeSocketAddress(u->Address.lpSockaddr);
            if (!address) {
                continue;
            }
            if (address->prefixContains(u->OnLinkPrefixLength, ip)) {
                return a->FriendlyName == nullptr ? std::string() : kv::fromWide(a->FriendlyName);
            }
        }
    }
    return kv::Error("no interface for " + ip.toString());
}

}  // namespace jackprobe
