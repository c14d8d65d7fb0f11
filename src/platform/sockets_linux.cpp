/*
 * Finds the local address the system picks for a destination, and checks that a destination
 * connects or a name resolves, using getaddrinfo and BSD sockets. Both UDP calls go through one
 * template that resolves, walks the address list and hands the connected descriptor to a callback;
 * the name check calls the resolver directly. Failures come back as error values with the endpoint
 * or host in the text.
 */
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "common/socket_address.h"
#include "platform/sockets.h"

namespace kv::platform {

namespace {

// Owns one descriptor for a single pass of the address loop, so that `continue` and `break` both
// close it; copying is deleted because two owners would close the same number twice.
class SocketCloser {
  public:
    explicit SocketCloser(int fd) : fd_(fd) {}
    ~SocketCloser() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    SocketCloser(const SocketCloser&) = delete;
    SocketCloser& operator=(const SocketCloser&) = delete;

  private:
    int fd_;
};

// A host containing a colon is bracketed to keep the port distinguishable: "::1" and "53" give
// "[::1]:53", while "localhost" gives "localhost:53".
std::string endpointText(std::string_view host, std::string_view port) {
    std::string h(host);
    if (h.find(':') != std::string::npos) {
        h = "[" + h + "]";
    }
    return h + ":" + std::string(port);
}

Error systemError(std::string_view what, std::string_view host, std::string_view port, int err) {
    return Error("dial udp " + endpointText(host, port) + ": " + std::string(what) + ": " +
                 std::strerror(err));
}

// Connects a UDP socket to the first address of host:port that accepts it and calls
// `use` with the connected socket.
template <class Use>
Status connectUdp(std::string_view host, std::string_view port, Use use) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* list = nullptr;
    // getaddrinfo needs terminated strings, which a string_view does not promise, hence the
    // copies.
    std::string hostText(host);
    std::string portText(port);
    int rc = ::getaddrinfo(hostText.c_str(), portText.c_str(), &hints, &list);
    if (rc != 0) {
        return Error("dial udp " + endpointText(host, port) + ": lookup " + hostText + ": " +
                     ::gai_strerror(rc));
    }
    // Stays the result only if the list has no entries; otherwise each attempt overwrites it, so
    // the caller sees the error of the last address tried.
    Status last = Error("dial udp " + endpointText(host, port) + ": no address");
    for (addrinfo* ai = list; ai != nullptr; ai = ai->ai_next) {
        int fd = ::socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC, ai->ai_protocol);
        if (fd < 0) {
            last = systemError("socket", host, port, errno);
            continue;
        }
        SocketCloser closer(fd);
        if (::connect(fd, ai->ai_addr, ai->ai_addrlen) != 0) {
            last = systemError("connect", host, port, errno);
            continue;
        }
        // The first address that connects settles the outcome: an error from `use` is returned and
        // no further address is tried. The descriptor is closed when this pass ends, so `use` must
        // not keep it.
        last = use(fd);
        break;
    }
    ::freeaddrinfo(list);
    return last;
}

}  // namespace

Result<IPAddress> udpLocalAddressFor(std::string_view host, std::string_view port) {
    IPAddress local;
    // A UDP connect returns at once: it only looks up the route, so the two-second
    // allowance cannot be reached.
    Status st = connectUdp(host, port, [&](int fd) -> Status {
        sockaddr_storage addr{};
        // getsockname reads this as the buffer's capacity and overwrites it with the address's
        // real length, which the decoder then gets.
        socklen_t len = sizeof addr;
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
            return systemError("getsockname", host, port, errno);
        }
        std::optional<IPAddress> address = decodeSocketAddress(
            reinterpret_cast<const sockaddr*>(&addr), static_cast<std::size_t>(len));
        if (!address) {
            return Error("dial udp " + endpointText(host, port) + ": unknown local address");
        }
        local = *address;
        return {};
    });
    if (!st) {
        return st.error();
    }
    return local;
}

Status udpConnect(std::string_view host, std::string_view port) {
    return connectUdp(host, port, [](int) -> Status { return {}; });
}

Status resolveHost(std::string_view host) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    // Fixing one socket type keeps the resolver from listing the same address once per type; no
    // stream socket is opened.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    std::string hostText(host);
    int rc = ::getaddrinfo(hostText.c_str(), nullptr, &hints, &list);
    if (rc != 0) {
        return Error("lookup " + hostText + ": " + ::gai_strerror(rc));
    }
    ::freeaddrinfo(list);
    return {};
}

}  // namespace kv::platform
