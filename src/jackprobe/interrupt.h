#pragma once
// Ctrl-C during a capture-mode run. While an InterruptWatch lives, Ctrl-C (on Linux also a
// hang-up or a termination request, on Windows also the console window closing) does not
// end the process at once: it is noted, the capture stops the way it normally stops, the
// temporary folder goes, and the run exits with kInterruptedStatus.

#include <string>
#include <string_view>

#include "common/error.h"
#include "jackprobe/duration.h"

namespace jackprobe {

inline constexpr int kInterruptedStatus = 130;
// Error code of a capture that stopped on an interrupt.
inline constexpr std::string_view kInterruptedCode = "interrupted";

class InterruptWatch {
  public:
    // Forgets earlier interrupts and takes over the handling.
    InterruptWatch();
    // Gives the handling back, forgets the interrupt (the run has acted on it) and lets a
    // closing console go on.
    ~InterruptWatch();
    InterruptWatch(const InterruptWatch&) = delete;
    InterruptWatch& operator=(const InterruptWatch&) = delete;
};

// True once an interrupt came while a watch lives.
bool interrupted();

// Notes an interrupt, as the handlers do.
void requestInterrupt();

// Waits up to `duration` and returns early, with true, when an interrupt comes.
bool waitForInterrupt(Duration duration);

// The error of a capture that stopped on an interrupt (code kInterruptedCode).
kv::Error interruptedError(std::string text = "capture stopped");

}  // namespace jackprobe
