/*
 * Runs the responder as a single-threaded event loop. Each turn sends the replies that are due,
 * drops control clients past their deadline, and sleeps until the next such moment or until a
 * descriptor is ready. Packets pass through the echo parser and the host table into the reply
 * queue. Control lines go to runCommand, which changes the same table, so a new setting applies to
 * requests handled after it, and no lock is needed.
 */
#include "responder.h"

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <optional>
#include <vector>

#include "reply_queue.h"

namespace kv::netlab {

namespace {

using Clock = ReplyQueue::Clock;

// The largest total length an IPv4 header can state, so the read cuts no such packet short.
constexpr std::size_t kMaxPacket = 65535;
constexpr std::size_t kMaxWaitingReplies = 4096;
constexpr std::size_t kMaxControlClients = 8;
constexpr std::size_t kMaxCommandLine = 512;
constexpr auto kControlClientTime = std::chrono::seconds(2);
// Packets read per wake-up, so that a flood cannot hold back replies that are due.
constexpr int kReadsPerWake = 256;

// Written by the signal handler and read by the loop, hence the type. It is never cleared, so once
// a stop has been requested a later serve in the same process ends at once.
volatile std::sig_atomic_t stopRequested = 0;

extern "C" void requestStop(int) {
    stopRequested = 1;
}

// The deadline also marks a finished client: setting it to the minimum time makes the next
// dropLateClients close the connection.
struct ControlClient {
    Fd fd;
    std::string line;
    Clock::time_point deadline;
};

class Responder {
  public:
    // The table is only referenced and must outlive the responder.
    Responder(Fd tun, Fd control, FarHostTable& table)
        : tun_(std::move(tun)), control_(std::move(control)), table_(table) {
        packet_.resize(kMaxPacket);
        reply_.reserve(kMaxPacket);
    }

    // `waitMask` must leave the stop signals unblocked, since the wait is where they are let
    // through.
    Status run(const sigset_t& waitMask) {
        std::vector<pollfd> fds;
        while (stopRequested == 0) {
            Clock::time_point now = Clock::now();
            queue_.releaseDue(now, [&](std::span<const std::uint8_t> bytes) {
                // A reply the stack does not take is lost, as on a real link.
                (void)::write(tun_.get(), bytes.data(), bytes.size());
            });
            dropLateClients(now);

            // The order is fixed: device, control socket, then the clients in the order of
            // clients_. serveClients relies on client i being at i + 2.
            fds.clear();
            fds.push_back({tun_.get(), POLLIN, 0});
            fds.push_back({control_.get(), POLLIN, 0});
            for (const ControlClient& c : clients_) {
                fds.push_back({c.fd.get(), POLLIN, 0});
            }
            timespec wait{};
            std::optional<Clock::time_point> wakeAt = nextWake();
            if (wakeAt) {
                auto left = std::max(Clock::duration::zero(), *wakeAt - now);
                auto secs = std::chrono::duration_cast<std::chrono::seconds>(left);
                // The nanoseconds must stay below one second, so the time is split: 1.25 s becomes
                // 1 and 250000000.
                wait.tv_sec = secs.count();
                wait.tv_nsec =
                    std::chrono::duration_cast<std::chrono::nanoseconds>(left - secs).count();
            }
            // With no reply and no client waiting the timeout is null, and the wait lasts until a
            // descriptor or a signal ends it.
            int ready = ::ppoll(fds.data(), fds.size(), wakeAt ? &wait : nullptr, &waitMask);
            if (ready < 0) {
                // A stop signal lands here; going round again tests the flag.
                if (errno == EINTR) {
                    continue;
                }
                return Error("ppoll: " + errnoText(errno));
            }
            // Without this check a failed device would wake every wait at once, and the loop would
            // spin.
            if ((fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) {
                return Error("the TUN device went away");
            }
            if ((fds[0].revents & POLLIN) != 0) {
                readPackets();
            }
            // New clients are appended, so the positions recorded in `fds` stay right. Nothing may
            // be erased from clients_ between building `fds` and serving them.
            if ((fds[1].revents & POLLIN) != 0) {
                acceptClients();
            }
            serveClients(fds);
        }
        return {};
    }

  private:
    // The earlier of the first due reply and the nearest client deadline, so a silent client is
    // dropped on time even when no packets arrive.
    std::optional<Clock::time_point> nextWake() const {
        std::optional<Clock::time_point> wake = queue_.nextDue();
        for (const ControlClient& c : clients_) {
            if (!wake || c.deadline < *wake) {
                wake = c.deadline;
            }
        }
        return wake;
    }

    void readPackets() {
        for (int i = 0; i < kReadsPerWake; ++i) {
            ssize_t n = ::read(tun_.get(), packet_.data(), packet_.size());
            if (n <= 0) {
                return;  // drained (EAGAIN) or interrupted: poll again
            }
            answer(std::span<const std::uint8_t>(packet_.data(), static_cast<std::size_t>(n)));
        }
    }

    void answer(std::span<const std::uint8_t> packet) {
        std::optional<EchoRequest> request = parseEchoRequest(packet);
        if (!request) {
            return;
        }
        FarHost* host = table_.byAddress(request->destination);
        if (host == nullptr) {
            return;
        }
        // Counted before the silence check, so a silenced host still shows the requests that
        // reached it.
        ++host->requests;
        if (host->silent || !buildEchoReply(packet, reply_)) {
            return;
        }
        // The due time is fixed here; a later delay command does not move replies already queued.
        // The queue copies the bytes, so reply_ is free for the next packet. A full queue drops
        // the reply and leaves the count alone.
        if (queue_.push(Clock::now() + host->delay, reply_)) {
            ++host->replies;
        }
    }

    void acceptClients() {
        // Accepts until the non-blocking socket has no more to give. A refused client is closed
        // when `fd` goes out of scope.
        for (;;) {
            Fd fd(::accept4(control_.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
            if (!fd.valid()) {
                return;
            }
            if (clients_.size() >= kMaxControlClients) {
                continue;  // closed at once: the sender sees an empty answer
            }
            // One deadline for the whole connection; reading part of a line does not extend it.
            clients_.push_back({std::move(fd), {}, Clock::now() + kControlClientTime});
        }
    }

    // Reads command lines; a complete line is answered and its connection closed.
    void serveClients(const std::vector<pollfd>& fds) {
        // Clients accepted after the wait began are not in `fds` yet.
        for (std::size_t i = 0; i < clients_.size() && i + 2 < fds.size(); ++i) {
            const pollfd& p = fds[i + 2];
            ControlClient& c = clients_[i];
            // A hang-up or error is let through as well, so that the read reports it and the
            // client is removed.
            if (p.fd != c.fd.get() || (p.revents & (POLLIN | POLLHUP | POLLERR)) == 0) {
                continue;
            }
            char buffer[256];
            ssize_t n = ::read(c.fd.get(), buffer, sizeof buffer);
            if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
                continue;
            }
            if (n <= 0) {
                c.deadline = Clock::time_point::min();  // gone before its line ended
                continue;
            }
            // A line may arrive in pieces and is collected across wake-ups. Only the text before
            // the first newline is run.
            c.line.append(buffer, static_cast<std::size_t>(n));
            std::size_t end = c.line.find('\n');
            std::string answerText;
            if (end != std::string::npos) {
                answerText = runCommand(table_, std::string_view(c.line).substr(0, end));
            } else if (c.line.size() > kMaxCommandLine) {
                answerText = "error: command line too long\n";
            } else {
                continue;
            }
            (void)::send(c.fd.get(), answerText.data(), answerText.size(), MSG_NOSIGNAL);
            c.deadline = Clock::time_point::min();
        }
        // Closing the answered connections right away matters: sendControl takes the end of the
        // stream as the end of the answer.
        dropLateClients(Clock::now());
    }

    void dropLateClients(Clock::time_point now) {
        std::erase_if(clients_, [&](const ControlClient& c) { return c.deadline <= now; });
    }

    Fd tun_;
    Fd control_;
    FarHostTable& table_;
    ReplyQueue queue_{kMaxWaitingReplies};
    std::vector<ControlClient> clients_;
    std::vector<std::uint8_t> packet_;
    std::vector<std::uint8_t> reply_;
};

}  // namespace

Status serve(Fd tun, Fd control, FarHostTable& table) {
    // The stop signals are held back except while waiting, so none is lost between a
    // check of the flag and the wait.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    sigset_t waitMask;
    // `waitMask` receives the mask from before the block. The two signals are then removed from
    // it, so they get through during the wait even if the caller had them blocked.
    if (::sigprocmask(SIG_BLOCK, &stopSignals, &waitMask) != 0) {
        return Error("sigprocmask: " + errnoText(errno));
    }
    sigdelset(&waitMask, SIGTERM);
    sigdelset(&waitMask, SIGINT);
    struct sigaction action {};
    action.sa_handler = requestStop;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);

    Responder responder(std::move(tun), std::move(control), table);
    return responder.run(waitMask);
}

}  // namespace kv::netlab
