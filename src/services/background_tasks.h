#pragma once
// The one scheduler of the cards' short-lived background tasks, each on a thread of its
// own, so that a slow measurement never holds up the next tick or the window. At most a
// few tasks of one kind run at a time: a start that finds that many still running starts
// none of that kind, which keeps threads and tool processes bounded however slow the
// tools are.
//
// Tasks are detached (kv::startDetachedTask): they are counted with the program's other
// detached tasks, which its exit waits for a moment or leaves behind.

#include <array>
#include <chrono>
#include <functional>
#include <memory>

namespace kv::services {

// The kinds of every user in one list, each bounded on its own. Startup: the start-up
// facts' look-ups. Network, Ping, Directory, Dns: the diagnostics panel's measurements.
// SupportEmail: the support card's report and mail handler start. Count is no kind: it
// follows the last one and gives their number.
enum class TaskKind { Startup, Network, Ping, Directory, Dns, SupportEmail, Count };
inline constexpr std::size_t kTaskKinds = static_cast<std::size_t>(TaskKind::Count);

class BackgroundTasks {
  public:
    // With every target silent a ping cycle lasts some 25 s on Windows (four pings of up
    // to three 2 s waits each); four cycles in flight still give a fresh result every
    // six seconds or so, while threads and tool processes stay at a handful whatever
    // the tools do.
    static constexpr int kDefaultMaxPerKind = 4;

    explicit BackgroundTasks(int maxPerKind = kDefaultMaxPerKind);

    // Runs `task` on a new thread unless `maxPerKind` tasks of `kind` are still running.
    // False when it did not start (too many running, or no thread could be made).
    bool start(TaskKind kind, std::function<void()> task);

    // Tasks of `kind` started by this object and not yet finished.
    int running(TaskKind kind) const;

  private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace kv::services
