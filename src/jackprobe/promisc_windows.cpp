// The outbound adapter in promiscuous mode: a raw socket bound to the outbound IPv4
// address with SIO_RCVALL switched on. The socket is never read; closing it ends the
// mode.

#include <winsock2.h>
#include <ws2tcpip.h>

#include <array>
#include <cstdint>
#include <cstring>

#include "common/windows_text.h"
#include "jackprobe/outbound_interface.h"
#include "jackprobe/pktmon.h"
#include "platform/winsock_windows.h"

namespace jackprobe {
namespace {

constexpr DWORD sioRcvAll = 0x98000001;
constexpr DWORD rcvAllOn = 1;

kv::Error socketError(int code) {
    return kv::Error(kv::windowsErrorText(static_cast<DWORD>(code)));
}

// Owns the raw socket, with INVALID_SOCKET as the closed state, so Close can be called again
// without effect. Copying is ruled out because two owners would close one handle twice.
class rawSockCloser final : public Closer {
  public:
    explicit rawSockCloser(SOCKET sock) : sock(sock) {}
    rawSockCloser(const rawSockCloser&) = delete;
    rawSockCloser& operator=(const rawSockCloser&) = delete;
    ~rawSockCloser() override { (void)Close(); }

    kv::Status Close() override {
        if (sock == INVALID_SOCKET) {
            return {};
        }
        const int rc = ::closesocket(sock);
        // Cleared before the result is looked at, so the destructor does not close the handle
        // again after a failure.
        sock = INVALID_SOCKET;
        if (rc != 0) {
            return socketError(WSAGetLastError());
        }
        return {};
    }

  private:
    SOCKET sock;
};

}  // namespace

// The mode lasts as long as the returned holder, so the caller must keep it for the whole capture.
kv::Result<std::unique_ptr<Closer>> enableNICPromiscMode() {
    auto ip = outboundIP();
    if (!ip) {
        return kv::Error::wrap("outbound IP: %w", ip.error());
    }
    if (!ip->is4()) {
        return kv::Error("not IPv4: " + ip->toString());
    }
    in_addr v4{};
    const std::array<std::uint8_t, 4> octets = ip->v4Bytes();
    std::memcpy(&v4, octets.data(), octets.size());
    if (kv::Status started = kv::platform::startWinsock(); !started) {
        return kv::Error::wrap("raw socket: %w", started.error());
    }
    // Windows refuses raw sockets to processes without administrator rights, which ends here as an
    // error.
    const SOCKET sock = ::socket(AF_INET, SOCK_RAW, 0);
    if (sock == INVALID_SOCKET) {
        return kv::Error::wrap("raw socket: %w", socketError(WSAGetLastError()));
    }
    // From here the holder closes the socket on every way out.
    auto holder = std::make_unique<rawSockCloser>(sock);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = 0;
    local.sin_addr = v4;
    if (::bind(sock, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        // Saved first, since closing the socket may replace the last error.
        const int e = WSAGetLastError();
        (void)holder->Close();
        return kv::Error::wrap("bind " + ip->toString() + ": %w", socketError(e));
    }
    DWORD value = rcvAllOn;
    // WSAIoctl needs this pointer when no overlapped structure is given, even though the count is
    // not used.
    DWORD returned = 0;
    if (WSAIoctl(sock, sioRcvAll, &value, sizeof value, nullptr, 0, &returned, nullptr, nullptr) !=
        0) {
        const int e = WSAGetLastError();
        (void)holder->Close();
        return kv::Error::wrap("SIO_RCVALL: %w", socketError(e));
    }
    return std::unique_ptr<Closer>(std::move(holder));
}

}  // namespace jackprobe
