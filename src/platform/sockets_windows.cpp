// Winsock side of the socket calls; every socket is closed on every way out.

#include <winsock2.h>
#include <ws2tcpip.h>

#include <string>

#include "common/socket_address.h"
#include "platform/sockets.h"
#include "platform/windows_text.h"
#include "platform/winsock_windows.h"

namespace kv::platform {

namespace {

// Holds one socket for a single pass of the address loop. SOCKET is unsigned, so the empty case is
// tested against INVALID_SOCKET and not by sign.
class SocketCloser {
  public:
    explicit SocketCloser(SOCKET s) : s_(s) {}
    ~SocketCloser() {
        if (s_ != INVALID_SOCKET) {
            ::closesocket(s_);
        }
    }
    SocketCloser(const SocketCloser&) = delete;
    SocketCloser& operator=(const SocketCloser&) = delete;

  private:
    SOCKET s_;
};

// Brackets a host that contains a colon, so that "fe80::1" and "53" read "[fe80::1]:53" and the
// port stays recognisable.
std::string endpointText(std::string_view host, std::string_view port) {
    std::string h(host);
    if (h.find(':') != std::string::npos) {
        h = "[" + h + "]";
    }
    return h + ":" + std::string(port);
}

// Takes the reason from the thread's last Winsock error, so it has to be called before another
// Winsock call can replace that value.
Error socketError(std::string_view what, std::string_view host, std::string_view port) {
    return Error("dial udp " + endpointText(host, port) + ": " + std::string(what) + ": " +
                 windowsErrorText(static_cast<DWORD>(::WSAGetLastError())));
}

// Resolves host:port and tries the addresses in list order until one connects, then returns what
// `use` makes of that socket. The socket belongs to the loop pass and is closed after `use`
// returns, so the callback must not store it.
template <class Use>
Status connectUdp(std::string_view host, std::string_view port, Use use) {
    // Resolver and socket calls fail until Winsock has been started, so this comes first; later
    // calls just get the stored outcome.
    if (Status st = startWinsock(); !st) {
        return st;
    }
    std::wstring hostW = toWide(host);
    std::wstring portW = toWide(port);
    ADDRINFOW hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    hints.ai_protocol = IPPROTO_UDP;
    ADDRINFOW* list = nullptr;
    if (::GetAddrInfoW(hostW.c_str(), portW.c_str(), &hints, &list) != 0) {
        return socketError("lookup", host, port);
    }
    // Returned as it is only for an empty list; after that it holds the error of the latest failed
    // address.
    Status last = Error("dial udp " + endpointText(host, port) + ": no address");
    for (ADDRINFOW* ai = list; ai != nullptr; ai = ai->ai_next) {
        SOCKET s = ::socket(ai->ai_family, ai->ai_socktype, ai->ai_protocol);
        if (s == INVALID_SOCKET) {
            last = socketError("socket", host, port);
            continue;
        }
        SocketCloser closer(s);
        if (::connect(s, ai->ai_addr, static_cast<int>(ai->ai_addrlen)) != 0) {
            // The error text is built here, while the socket is still open; the closer's
            // closesocket runs afterwards and cannot disturb the code being read.
            last = socketError("connect", host, port);
            continue;
        }
        // Ends the search even when `use` fails: a later address is tried only after a failed
        // socket or connect call.
        last = use(s);
        break;
    }
    ::FreeAddrInfoW(list);
    return last;
}

}  // namespace

Result<IPAddress> udpLocalAddressFor(std::string_view host, std::string_view port) {
    IPAddress local;
    // A UDP connect returns at once: it only picks the route, so the two-second allowance
    // cannot be reached.
    Status st = connectUdp(host, port, [&](SOCKET s) -> Status {
        // Large enough for an IPv4 or IPv6 address, as the family is not known until one has
        // connected.
        sockaddr_storage addr{};
        int len = sizeof addr;
        if (::getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
            return socketError("getsockname", host, port);
        }
        std::optional<IPAddress> address = decodeSocketAddress(
            reinterpret_cast<const sockaddr*>(&addr), static_cast<std::size_t>(len));
        if (!address) {
            return Error("dial udp " + endpointText(host, port) + ": unknown local address");
        }
        // Set only on the path that reports success, so the outer function reads `local` only
        // after checking `st`.
        local = *address;
        return {};
    });
    if (!st) {
        return st.error();
    }
    return local;
}

Status udpConnect(std::string_view host, std::string_view port) {
    return connectUdp(host, port, [](SOCKET) -> Status { return {}; });
}

Status resolveHost(std::string_view host) {
    // This path does not pass through connectUdp, so it has to start Winsock itself.
    if (Status st = startWinsock(); !st) {
        return st;
    }
    std::wstring hostW = toWide(host);
    ADDRINFOW hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    ADDRINFOW* list = nullptr;
    if (::GetAddrInfoW(hostW.c_str(), nullptr, &hints, &list) != 0) {
        return Error("lookup " + std::string(host) + ": " +
                     windowsErrorText(static_cast<DWORD>(::WSAGetLastError())));
    }
    ::FreeAddrInfoW(list);
    return {};
}

}  // namespace kv::platform
