#pragma once
// The system side of the responder: an owned file descriptor, the lab's TUN device and
// the control socket (a Unix stream socket carrying one command line and its answer).

#include <string>
#include <string_view>
#include <utility>

#include "common/error.h"

namespace kv::netlab {

class Fd {
  public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Fd& operator=(Fd&& other) noexcept;
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd();

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }

  private:
    int fd_ = -1;
};

// The system's text for errno value `e`.
std::string errnoText(int e);

// Attaches to the TUN device `name` (created beforehand, or created here), bare IP
// packets without the packet-information prefix, non-blocking.
Result<Fd> attachTun(std::string_view name);

// A non-blocking listening socket at `path`; a stale socket file there is replaced.
Result<Fd> listenControl(const std::string& path);

// Sends one command line to the responder listening at `path` and returns its answer.
// Gives up after `timeoutMs` milliseconds without progress.
Result<std::string> sendControl(const std::string& path, std::string_view line, int timeoutMs);

}  // namespace kv::netlab
