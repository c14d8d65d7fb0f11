// The console control handler directly (Wine delivers Ctrl-C from another process of the
// console, which the stand-in test uses, but a closing console cannot be sent): Ctrl-C
// and Ctrl-Break are noted at once; a closing console holds the process until the run has
// cleaned up and its watch has ended.

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

#include "jackprobe/interrupt.h"
#include "jackprobe/interrupt_windows.h"

namespace jackprobe {
namespace {

using namespace std::chrono_literals;

TEST(ConsoleControlHandler, CtrlCAndCtrlBreakAreNotedAtOnce) {
    for (const DWORD type : {DWORD{CTRL_C_EVENT}, DWORD{CTRL_BREAK_EVENT}}) {
        SCOPED_TRACE(type);
        InterruptWatch watch;
        EXPECT_FALSE(interrupted());
        EXPECT_FALSE(waitForInterrupt(10ms));
        EXPECT_EQ(consoleControlHandler(type), TRUE);
        EXPECT_TRUE(interrupted());
        const auto started = std::chrono::steady_clock::now();
        EXPECT_TRUE(waitForInterrupt(1h));  // returns at once
        EXPECT_LT(std::chrono::steady_clock::now() - started, 1s);
    }
    EXPECT_FALSE(interrupted());                  // each watch forgets its interrupt when it ends
    EXPECT_EQ(consoleControlHandler(42), FALSE);  // not ours
}

TEST(ConsoleControlHandler, ClosingConsoleWaitsUntilTheWatchEnds) {
    std::optional<InterruptWatch> watch;
    watch.emplace();
    std::atomic<bool> returned{false};
    std::thread console([&] {
        (void)consoleControlHandler(CTRL_CLOSE_EVENT);
        returned = true;
    });
    // The run sees the interrupt while the handler still holds the process.
    EXPECT_TRUE(waitForInterrupt(5s));
    std::this_thread::sleep_for(300ms);
    EXPECT_FALSE(returned.load());
    watch.reset();  // the run has stopped the capture and removed its folder
    console.join();
    EXPECT_TRUE(returned.load());
}

}  // namespace
}  // namespace jackprobe
