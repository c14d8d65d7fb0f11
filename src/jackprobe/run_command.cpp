/*
 * Runs a tool to its end and folds the two ways it can fail, not starting and a non-zero exit,
 * into one optional error beside the output.
 */
#include "jackprobe/run_command.h"

#include "common/text.h"
#include "platform/process.h"

namespace jackprobe {

CommandOutput runCmd(const std::string& dir, const std::string& name,
                     const std::vector<std::string>& args) {
    kv::platform::ProcessOptions options;
    options.stderrMode = kv::platform::StderrMode::Merge;
    options.workingDirectory = dir;
    auto result = kv::platform::runProcess(name, args, options);
    CommandOutput out;
    // A tool that never started leaves the output empty; one that exits with 3 gives its text and
    // "exit status 3".
    if (!result) {
        out.error = result.error();
        return out;
    }
    out.output = std::string(kv::trimSpace(result->out));
    if (result->exitCode != 0) {
        out.error = kv::Error("exit status " + kv::decimal(result->exitCode));
    }
    return out;
}

}  // namespace jackprobe
