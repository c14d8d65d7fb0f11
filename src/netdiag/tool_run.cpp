/*
 * Runs a tool to its end and folds the two ways it can fail, an error from the runner or a
 * non-zero exit, into a single error.
 */
#include "netdiag/tool_run.h"

#include "common/text.h"

namespace kv::netdiag {

Status toolFailure(const Result<platform::ProcessOutput>& run) {
    if (!run) {
        return run.error();
    }
    if (run->exitCode != 0) {
        return Error("exit status " + decimal(run->exitCode), std::string(kExitStatus));
    }
    return {};
}

Result<platform::ProcessOutput> runTool(std::string_view program,
                                        const std::vector<std::string>& args,
                                        platform::StderrMode stderrMode) {
    platform::ProcessOptions options;
    options.stderrMode = stderrMode;
    Result<platform::ProcessOutput> run = platform::runProcess(program, args, options);
    // On a non-zero exit the captured output is dropped with `run`; a caller that needs it must
    // keep the process result and call toolFailure itself.
    if (Status failed = toolFailure(run); !failed) {
        return failed.error();
    }
    return run;
}

}  // namespace kv::netdiag
