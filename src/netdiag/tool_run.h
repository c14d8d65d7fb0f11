#pragma once
// Running a system tool the way every network operation does: found on the search path,
// no window, no time limit, output in memory. A start failure or a non-zero exit status
// is a failure of the tool.

#include <string>
#include <string_view>
#include <vector>

#include "common/error.h"
#include "platform/process.h"

namespace kv::netdiag {

// Error code of a tool that ran and exited with a non-zero status.
inline constexpr std::string_view kExitStatus = "exit_status";

// The runner's error for a start failure, "exit status N" for a non-zero exit, or
// success. The captured output stays with the caller.
Status toolFailure(const Result<platform::ProcessOutput>& run);

// Runs the tool and folds a non-zero exit into the error.
Result<platform::ProcessOutput> runTool(std::string_view program,
                                        const std::vector<std::string>& args,
                                        platform::StderrMode stderrMode);

}  // namespace kv::netdiag
