/*
 * Holds the steps that run a capture tool and the texts that report on it. A tool run goes in as a
 * name and arguments and comes back as a ToolRun, which toolOutput trims and toolFailure turns
 * into an error. The announced total comes from captureTime too, so a caller that waits for
 * captureTime of the same request waits as long as the line says, apart from rounding.
 */
#include "jackprobe/capture.h"

#include <limits>

#include "common/text.h"

namespace jackprobe {

kv::platform::ToolRun runCaptureTool(const std::string& dir, const std::string& name,
                                     const std::vector<std::string>& args) {
    kv::platform::ProcessOptions options;
    options.stderrMode = kv::platform::StderrMode::Merge;
    options.workingDirectory = dir;
    options.timeLimit = kCaptureToolTimeLimit;
    return kv::platform::runTool(name, args, options);
}

std::string toolOutput(const kv::platform::ToolRun& run) {
    return std::string(kv::trimSpace(run.output.out));
}

kv::Error toolFailure(std::string_view what, const kv::platform::ToolRun& run) {
    // A run without a failure still yields a readable error. The conditional makes a temporary,
    // which the reference keeps alive until the function returns.
    const kv::Error& cause = run.failure ? *run.failure : kv::Error("no failure");
    std::string text =
        std::string(what) + ": " + cause.text() + " (output: " + toolOutput(run) + ")";
    return kv::Error::withCause(std::move(text), cause);
}

Duration captureTime(Duration requested) {
    // Compares against the maximum less the margin, because adding first could overflow the signed
    // count.
    if (requested.count() > std::numeric_limits<Duration::rep>::max() - captureMargin.count()) {
        return Duration::max();
    }
    return requested + captureMargin;
}

std::string capturingLine(Duration requested) {
    const Duration second = std::chrono::seconds(1);
    return "Capturing for " + formatDuration(roundDuration(captureTime(requested), second)) +
           " (requested " + formatDuration(roundDuration(requested, second)) + " + " +
           formatDuration(captureMargin) + " margin)...\n";
}

std::string remainingText(std::chrono::seconds remaining, const SeenProtocols* seen) {
    std::string text = "Capturing... " + formatDuration(remaining) + " remaining";
    if (seen != nullptr) {
        if (seen->lldp && seen->cdp) {
            text += " (LLDP and CDP seen)";
        } else if (seen->lldp) {
            text += " (LLDP seen, waiting for CDP)";
        } else if (seen->cdp) {
            text += " (CDP seen, waiting for LLDP)";
        } else {
            text += " (waiting for LLDP and CDP)";
        }
    }
    return text;
}

}  // namespace jackprobe
