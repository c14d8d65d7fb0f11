#pragma once
// Starting system tools: the program is found on the search path, the arguments are
// passed as a list (never through a shell), standard output is captured in memory and
// the caller waits without a time limit. On Windows the child gets no window.

#include <string>
#include <string_view>
#include <vector>

#include "common/error.h"

namespace kv::platform {

enum class StderrMode {
    Separate,  // captured into ProcessOutput::err
    Merge,     // interleaved into ProcessOutput::out, as the tool wrote it
    Discard,
};

struct ProcessOptions {
    StderrMode stderrMode = StderrMode::Separate;
    std::string workingDirectory;  // empty: the caller's
};

struct ProcessOutput {
    std::string out;
    std::string err;
    int exitCode = 0;
};

// Error code carried by a start failure (program missing, not executable, ...).
inline constexpr std::string_view kStartFailed = "start_failed";

// Runs `program` with `args` and waits for it. A start failure is an error (code
// kStartFailed); a non-zero exit status is not: callers read ProcessOutput::exitCode.
Result<ProcessOutput> runProcess(std::string_view program, const std::vector<std::string>& args,
                                 const ProcessOptions& options = {});

// Starts `program` with `args` and does not wait for it (the mail handler).
Status startDetached(std::string_view program, const std::vector<std::string>& args);

}  // namespace kv::platform
