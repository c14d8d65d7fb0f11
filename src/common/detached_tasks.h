#pragma once
// Work that runs on a thread of its own and that nothing joins: the panel's measurements,
// the configuration window's loads, the font warm-up. A task keeps what it uses alive
// through what it holds. One process-wide count of them lets the program's exit wait a
// moment for the ones still running, or leave them behind, and lets tests check that
// none is left.

#include <chrono>
#include <functional>
#include <string_view>

namespace kv {

// Runs `task` on a new detached thread. What the task holds is released before the
// count says it is done. False when no thread could be made (then it did not run).
bool startDetachedTask(std::function<void()> task);

// A task that ends with an exception ends there, not the process: the exception's text
// ("unknown exception" for one that is no std::exception) goes to the handler set here,
// and the task counts as finished. The program sets it as soon as its logger exists, to
// log an error record; without one such a task ends silently.
void setDetachedTaskFailureHandler(std::function<void(std::string_view what)> handler);

// Tasks started and not yet finished, in the whole process.
int runningDetachedTasks();

// Waits until no task is running, at most `timeout`. True when none is left.
bool waitForDetachedTasks(std::chrono::milliseconds timeout);

}  // namespace kv
