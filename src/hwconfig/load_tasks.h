#pragma once
// The configuration window's loads, each on a thread of its own. A load is detached:
// nothing waits for it, and it keeps what it uses alive through what it holds. The
// process-wide count lets the program's exit wait a moment for loads still running,
// and tests check that none is left behind.

#include <chrono>
#include <functional>

namespace kv::hwconfig {

// Runs `load` on a new thread. False when no thread could be made (then it did not run).
bool startLoadTask(std::function<void()> load);

// Loads started and not yet finished, in the whole process.
int runningLoadTasks();

// Waits until no load is running, at most `timeout`. True when none is left.
bool waitForLoadTasks(std::chrono::milliseconds timeout);

}  // namespace kv::hwconfig
