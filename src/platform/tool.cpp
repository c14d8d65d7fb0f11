/*
 * Runs a system tool through the process runner and folds its three ways of failing, no start,
 * time limit and non-zero exit, into one optional error.
 */
#include "platform/tool.h"

#include "common/text.h"

namespace kv::platform {

std::string limitText(std::chrono::milliseconds limit) {
    const long long ms = limit.count();
    // Seconds are used only if one decimal is exact: 1500 gives "1.5s", but 1250 stays "1250ms"
    // and 999 stays "999ms".
    if (ms < 1000 || ms % 100 != 0) {
        return decimal(ms) + "ms";
    }
    std::string text = decimal(ms / 1000);
    if (ms % 1000 != 0) {
        text += '.';
        text += static_cast<char>('0' + (ms % 1000) / 100);
    }
    return text + "s";
}

ToolRun runTool(std::string_view program, const std::vector<std::string>& args,
                const ProcessOptions& options) {
    ToolRun run;
    Result<ProcessOutput> result = runProcess(program, args, options);
    if (!result) {
        run.failure = result.error();
        return run;
    }
    run.output = std::move(*result);
    // Tested before the exit code, so a tool stopped at its limit is reported as timed out
    // whatever status it left.
    if (run.output.timedOut) {
        run.failure = Error("time limit of " + limitText(options.timeLimit) + " passed",
                            std::string(kTimeLimitPassed));
    } else if (run.output.exitCode != 0) {
        run.failure =
            Error("exit status " + decimal(run.output.exitCode), std::string(kExitStatus));
    }
    return run;
}

}  // namespace kv::platform
