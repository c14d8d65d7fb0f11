#include "jackprobe/capture.h"

#include <limits>

namespace jackprobe {

kv::Error wrapError(std::string_view before, kv::Error cause, std::string_view after) {
    if (before.find("%w") == std::string_view::npos && after.find("%w") == std::string_view::npos) {
        return kv::Error::wrap(std::string(before) + "%w" + std::string(after), std::move(cause));
    }
    return kv::Error(std::string(before) + cause.text() + std::string(after));
}

Duration captureTime(Duration requested) {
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
