// Interrupts on Linux: SIGINT, SIGTERM and SIGHUP set the flag and write one octet into a
// pipe whose read end the capture loop polls (the handler does nothing else, so it stays
// async-signal-safe).

#include "jackprobe/interrupt_linux.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "jackprobe/interrupt.h"
#include "jackprobe/interrupt_state.h"

namespace jackprobe {

namespace {

constexpr std::array<int, 3> kSignals = {SIGINT, SIGTERM, SIGHUP};

int wakeRead = -1;
volatile sig_atomic_t wakeWrite = -1;
std::array<struct sigaction, kSignals.size()> previous{};

void onSignal(int) {
    const int saved = errno;
    requestInterrupt();
    errno = saved;
}

}  // namespace

InterruptWatch::InterruptWatch() {
    interruptState().store(false);
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
        wakeRead = fds[0];
        wakeWrite = fds[1];
    }
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no restart: a blocking call returns and the run looks at the flag
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
        ::sigaction(kSignals[i], &action, &previous[i]);
    }
}

InterruptWatch::~InterruptWatch() {
    interruptState().store(false);
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
        ::sigaction(kSignals[i], &previous[i], nullptr);
    }
    const int write = wakeWrite;
    wakeWrite = -1;
    if (write >= 0) {
        ::close(write);
    }
    if (wakeRead >= 0) {
        ::close(wakeRead);
        wakeRead = -1;
    }
}

void requestInterrupt() {
    interruptState().store(true);
    const int fd = wakeWrite;
    if (fd >= 0) {
        const char one = 1;
        [[maybe_unused]] const ssize_t n = ::write(fd, &one, 1);
    }
}

int interruptDescriptor() {
    return wakeRead;
}

void waitForWake(std::chrono::milliseconds piece) {
    pollfd fd{wakeRead, POLLIN, 0};
    (void)::poll(&fd, wakeRead >= 0 ? 1 : 0, static_cast<int>(piece.count()));
}

}  // namespace jackprobe
