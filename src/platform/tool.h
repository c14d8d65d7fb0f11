#pragma once
// Running a system tool for its answer, the one way both programs do it: found in the
// system folder on Windows and on the search path elsewhere (process.h), no window,
// output in memory, a time limit per call. A tool that cannot be started, exits with a
// non-zero status or passes its time limit has failed.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.h"
#include "platform/process.h"

namespace kv::platform {

// Error codes of a failed tool (a start failure carries kStartFailed).
inline constexpr std::string_view kExitStatus = "exit_status";
inline constexpr std::string_view kTimeLimitPassed = "time_limit_passed";

struct ToolRun {
    ProcessOutput output;          // what the tool wrote until it ended, also on failure
    std::optional<Error> failure;  // why it failed; empty on success

    bool ok() const { return !failure.has_value(); }
};

// Runs the tool and waits for it, at most options.timeLimit when that is set. The
// failure is the runner's start error, "exit status N" (the status is in
// output.exitCode, the standard error in output.err), or "time limit of 10s passed".
ToolRun runTool(std::string_view program, const std::vector<std::string>& args,
                const ProcessOptions& options);

// "10s", "1.5s", "250ms": a time limit as the failure text gives it.
std::string limitText(std::chrono::milliseconds limit);

}  // namespace kv::platform
