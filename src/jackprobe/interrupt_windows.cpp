#include "jackprobe/interrupt_windows.h"

#include <mutex>

#include "jackprobe/interrupt.h"
#include "jackprobe/interrupt_state.h"

namespace jackprobe {

namespace {

// Windows ends a process a few seconds after its console closes; the handler waits for
// the clean-up no longer than that.
constexpr DWORD kCloseWaitMs = 10000;

// Manual-reset events made once and kept for the process's life (a handler thread may
// still wait on one when a watch ends): set on an interrupt, and set when a watch ends.
HANDLE interruptEvent = nullptr;
HANDLE watchEnded = nullptr;
std::once_flag eventsMade;

void makeEvents() {
    std::call_once(eventsMade, [] {
        interruptEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
        watchEnded = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    });
}

}  // namespace

BOOL WINAPI consoleControlHandler(DWORD controlType) {
    switch (controlType) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
            requestInterrupt();
            return TRUE;
        case CTRL_CLOSE_EVENT:
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT:
            requestInterrupt();
            ::WaitForSingleObject(watchEnded, kCloseWaitMs);
            return TRUE;
        default:
            return FALSE;
    }
}

InterruptWatch::InterruptWatch() {
    makeEvents();
    interruptState().store(false);
    ::ResetEvent(interruptEvent);
    ::ResetEvent(watchEnded);
    ::SetConsoleCtrlHandler(consoleControlHandler, TRUE);
}

InterruptWatch::~InterruptWatch() {
    ::SetConsoleCtrlHandler(consoleControlHandler, FALSE);
    interruptState().store(false);
    ::SetEvent(watchEnded);
}

void requestInterrupt() {
    makeEvents();
    interruptState().store(true);
    ::SetEvent(interruptEvent);
}

void waitForWake(std::chrono::milliseconds piece) {
    makeEvents();
    ::WaitForSingleObject(interruptEvent, static_cast<DWORD>(piece.count()));
}

}  // namespace jackprobe
