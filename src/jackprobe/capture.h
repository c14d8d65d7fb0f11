#pragma once
// The capture of the discovery frames into "discovery.pcapng" in the capture folder:
// the Windows packet monitor on Windows, libpcap on Linux.

#include <array>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.h"
#include "jackprobe/duration.h"
#include "platform/tool.h"

namespace jackprobe {

// The multicast destinations of CDP and of the three IEEE 802.1AB LLDP addresses
// (nearest bridge, nearest non-TPMR bridge, nearest customer bridge), in filter order.
inline constexpr std::array<std::string_view, 4> cdpLLDPFilterMACs = {
    "01-00-0c-cc-cc-cc",
    "01-80-c2-00-00-0e",
    "01-80-c2-00-00-03",
    "01-80-c2-00-00-00",
};

// Added to the requested capture time.
inline constexpr Duration captureMargin = std::chrono::seconds(5);

// File names inside the capture folder.
inline constexpr std::string_view kEtlFileName = "PktMon.etl";
inline constexpr std::string_view kPcapngFileName = "discovery.pcapng";
inline constexpr std::string_view kEtlTextFileName = "PktMon.txt";

// Captures for `duration` + captureMargin into `dir`; progress goes to `out` (the
// capturing line) and `err` (everything else).
using CaptureFunction = std::function<kv::Status(const std::string& dir, Duration duration,
                                                 std::FILE* out, std::FILE* err)>;

// The capture of this platform.
kv::Status runCapture(const std::string& dir, Duration duration, std::FILE* out, std::FILE* err);

// How long one packet monitor command may run. The filter, list, start and stop commands
// answer at once and the conversion of a trace of a few minutes of filtered multicast
// frames takes seconds; a command that hangs ends the run with an error instead of
// holding the technician's console for ever.
inline constexpr std::chrono::milliseconds kCaptureToolTimeLimit = std::chrono::minutes(2);

// Runs a capture tool (found through the search path) in `dir`, the current folder when
// empty, with standard error and standard output together, under kCaptureToolTimeLimit.
kv::platform::ToolRun runCaptureTool(const std::string& dir, const std::string& name,
                                     const std::vector<std::string>& args);

// What the tool printed, trimmed.
std::string toolOutput(const kv::platform::ToolRun& run);

// "<what>: <failure> (output: <output>)" for a failed run, with its failure kept behind it.
kv::Error toolFailure(std::string_view what, const kv::platform::ToolRun& run);

// The requested time plus captureMargin (held at the largest duration instead of
// running over).
Duration captureTime(Duration requested);

// "Capturing for 1m10s (requested 1m5s + 5s margin)...\n": the total and the requested
// time rounded to whole seconds, and the margin.
std::string capturingLine(Duration requested);

}  // namespace jackprobe
