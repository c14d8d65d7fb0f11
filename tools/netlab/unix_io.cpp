/*
 * Wraps the system calls behind the responder and its control command, returning failures as
 * errors with the system's text. Descriptors are held in Fd, so an early return closes what was
 * opened. attachTun and listenControl supply the server's two non-blocking descriptors.
 * sendControl is the client side: it sends one line and reads until the server closes the
 * connection.
 */
#include "unix_io.h"

#include <fcntl.h>
#include <linux/if.h>
#include <linux/if_tun.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kv::netlab {

namespace {

// Bounds what sendControl will hold in memory for one answer.
constexpr std::size_t kMaxAnswer = 64 * 1024;

Result<sockaddr_un> unixAddress(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // A path that fills the whole field is refused, which leaves room for the terminating zero
    // that the zeroed structure already holds.
    if (path.empty() || path.size() >= sizeof address.sun_path) {
        return Error("control socket path is empty or too long: " + path);
    }
    std::memcpy(address.sun_path, path.data(), path.size());
    return address;
}

}  // namespace

Fd& Fd::operator=(Fd&& other) noexcept {
    // Moving onto itself must not close the descriptor it is about to keep.
    if (this != &other) {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        // The source is left at -1, so only one of the two objects closes the descriptor.
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

Fd::~Fd() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

std::string errnoText(int e) {
    return std::strerror(e);
}

Result<Fd> attachTun(std::string_view name) {
    ifreq request{};
    if (name.empty() || name.size() >= sizeof request.ifr_name) {
        return Error("TUN device name is empty or too long: " + std::string(name));
    }
    // Non-blocking because the responder reads until nothing is left; a blocking read would stall
    // replies that are due.
    Fd fd(::open("/dev/net/tun", O_RDWR | O_CLOEXEC | O_NONBLOCK));
    if (!fd.valid()) {
        return Error("/dev/net/tun: " + errnoText(errno));
    }
    std::memcpy(request.ifr_name, name.data(), name.size());
    // IFF_NO_PI drops the extra four bytes in front of each packet, so a read starts at the IP
    // header, where the echo parser expects it.
    request.ifr_flags = IFF_TUN | IFF_NO_PI;
    if (::ioctl(fd.get(), TUNSETIFF, &request) != 0) {
        return Error("attach to TUN device " + std::string(name) + ": " + errnoText(errno));
    }
    return fd;
}

Result<Fd> listenControl(const std::string& path) {
    auto address = unixAddress(path);
    if (!address) {
        return address.error();
    }
    Fd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!fd.valid()) {
        return Error("control socket: " + errnoText(errno));
    }
    ::unlink(path.c_str());
    // Binding fails if the path already exists, so a socket file left by an earlier run is
    // unlinked first.
    if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0 ||
        ::listen(fd.get(), 8) != 0) {
        return Error("control socket " + path + ": " + errnoText(errno));
    }
    return fd;
}

Result<std::string> sendControl(const std::string& path, std::string_view line, int timeoutMs) {
    auto address = unixAddress(path);
    if (!address) {
        return address.error();
    }
    Fd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd.valid()) {
        return Error("control socket: " + errnoText(errno));
    }
    if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0) {
        return Error("responder at " + path + ": " + errnoText(errno));
    }
    std::string request(line);
    // The newline completes the command; the server runs nothing until it sees one.
    request += '\n';
    if (::send(fd.get(), request.data(), request.size(), MSG_NOSIGNAL) !=
        static_cast<ssize_t>(request.size())) {
        return Error("responder at " + path + ": " + errnoText(errno));
    }
    std::string answer;
    char buffer[4096];
    for (;;) {
        // The socket is blocking, so each read waits here first. The timeout starts afresh on
        // every pass.
        pollfd p{fd.get(), POLLIN, 0};
        int ready = ::poll(&p, 1, timeoutMs);
        if (ready == 0) {
            return Error("responder at " + path + " did not answer");
        }
        if (ready < 0) {
            if (errno == EINTR) {
                continue;
            }
            return Error("responder at " + path + ": " + errnoText(errno));
        }
        ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return Error("responder at " + path + ": " + errnoText(errno));
        }
        // The end of the stream completes the answer. It may be empty, and the caller must handle
        // that case.
        if (n == 0) {
            return answer;
        }
        // Checked before appending, so the text never grows past the limit.
        if (answer.size() + static_cast<std::size_t>(n) > kMaxAnswer) {
            return Error("responder at " + path + " answered more than expected");
        }
        answer.append(buffer, static_cast<std::size_t>(n));
    }
}

}  // namespace kv::netlab
