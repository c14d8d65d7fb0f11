#pragma once
// How long each system tool of the network facts may run before it is ended. The
// diagnostics panel starts these tools on every three-second tick, each on a task of its
// own; a tool that hangs (a stuck driver query, a resolver that never answers) is ended
// at its limit, so that overlapping ticks stay bounded. A tool that passes its limit has
// failed, like one that exits with a non-zero status.

#include <chrono>

namespace kv::netdiag {

using namespace std::chrono_literals;

// Three echo requests waiting at most 2 s each, after the host name is resolved: about
// 6 s when nothing answers, plus a few seconds for a slow resolver.
inline constexpr std::chrono::milliseconds kPingTimeLimit = 10s;

// Domain controller discovery may wait on the network (DC locator pings, DNS); it
// normally answers within a second or two.
inline constexpr std::chrono::milliseconds kNltestTimeLimit = 10s;

// Starting PowerShell and loading the NetAdapter module takes several seconds on a cold
// or busy machine.
inline constexpr std::chrono::milliseconds kPowerShellTimeLimit = 15s;

// Local queries of the system's own tables: well under a second.
inline constexpr std::chrono::milliseconds kIpconfigTimeLimit = 5s;
inline constexpr std::chrono::milliseconds kNetshTimeLimit = 5s;
inline constexpr std::chrono::milliseconds kIwTimeLimit = 5s;

}  // namespace kv::netdiag
