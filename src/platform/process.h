#pragma once
// Starting system tools: a program named without a folder is found in the system folder
// on Windows (tool_folder_windows.h), on the search path elsewhere; the arguments are
// passed as a list (never through a shell), standard output is captured in memory and
// the caller waits, for as long as the call's time limit allows. On Windows the child
// gets no window. The child's environment is this process's without the logger's LOG_*
// settings (child_environment.h). Callers that run a tool for its answer use runTool
// (tool.h).

#include <chrono>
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
    // The longest the child may run; zero: no limit. A child that passes it is ended,
    // together with the processes it started (its process group on Linux, its job object
    // on Windows), and reaped before the call returns.
    std::chrono::milliseconds timeLimit{0};
};

struct ProcessOutput {
    std::string out;
    std::string err;
    int exitCode = 0;       // -1 when the status cannot be had or the child was ended
    bool timedOut = false;  // the child passed its time limit and was ended
};

// Error code carried by a start failure (program missing, not executable, ...).
inline constexpr std::string_view kStartFailed = "start_failed";

// Runs `program` with `args` and waits for it. A start failure is an error (code
// kStartFailed); a non-zero exit status and a passed time limit are not: callers read
// ProcessOutput::exitCode and ProcessOutput::timedOut (what was captured until then is
// kept).
Result<ProcessOutput> runProcess(std::string_view program, const std::vector<std::string>& args,
                                 const ProcessOptions& options = {});

// Starts `program` with `args` and does not wait for it (the mail handler).
Status startDetached(std::string_view program, const std::vector<std::string>& args);

}  // namespace kv::platform
