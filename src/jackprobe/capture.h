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
#include "discovery/discovery.h"
#include "jackprobe/duration.h"
#include "platform/tool.h"

namespace jackprobe {

using kv::discovery::SeenProtocols;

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

// What one capture is asked to do.
struct CaptureRequest {
    std::string dir;            // the capture folder
    Duration duration{};        // requested time; captureMargin is added
    std::string interfaceName;  // "-i": listen only there (empty: the outbound interface)
    bool untilFound = false;    // end once a usable LLDP and CDP frame were seen (Linux)
};

// Captures into `request.dir`; progress goes to `out` (the capturing line) and `err`
// (everything else). A capture stopped by an interrupt fails with interruptedError().
using CaptureFunction =
    std::function<kv::Status(const CaptureRequest& request, std::FILE* out, std::FILE* err)>;

// The capture of this platform.
kv::Status runCapture(const CaptureRequest& request, std::FILE* out, std::FILE* err);

// How the run reports a failed capture (platform): "pktmon failed: " on Windows,
// "capture failed: " on Linux.
std::string_view captureFailurePrefix();

// Error code of a capture that lacked the rights to listen.
inline constexpr std::string_view kCapturePermissionCode = "capture_permission";

// A line telling how to get the rights a failed capture lacked (platform); empty when
// the failure was not about rights or the platform has nothing to add.
std::string captureFailureHint(const kv::Error& error);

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

// The text of the terminal's countdown line: "Capturing... 1m5s remaining", and with
// "-until-found" what has been seen so far, such as " (LLDP seen, waiting for CDP)".
std::string remainingText(std::chrono::seconds remaining, const SeenProtocols* seen);

}  // namespace jackprobe
