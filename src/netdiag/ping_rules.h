#pragma once
// Reading the output of the two `ping` dialects: Windows ("Average = 12ms",
// "time=12ms"/"time<1ms") and Linux iputils ("rtt min/avg/max/mdev = a/b/c/d ms",
// "time=0.045 ms").

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.h"
#include "netdiag/ping_records.h"
#include "platform/tool.h"

namespace kv::netdiag {

// Error code of a run that printed no response time.
inline constexpr std::string_view kNoResponseTime = "no_response_time";

// Response time in whole milliseconds, from the summary's average or else the first
// reply line; nothing when neither is there or a number does not fit.
std::optional<long long> windowsPingMilliseconds(std::string_view output);
std::optional<long long> linuxPingMilliseconds(std::string_view output);

// Error code of a ping target that is neither a host name nor an IP address.
inline constexpr std::string_view kNotAHostName = "not_a_host_name";

// A host that may be handed to `ping`: an IP address, or a host name of letters, digits,
// hyphens and dots (labels of 1 to 63 characters that do not start with a hyphen, 253
// characters in all, one final dot allowed). Anything else (a name from a DNS answer or
// the configuration such as "-x", or one with blanks or control characters) is refused
// with "not a host name or IP address: \"-x\"" (code kNotAHostName), before any tool runs.
Status checkPingHost(std::string_view host);

// Arguments of the platform's `ping` for one host. iputils takes "--" before the host;
// Windows' ping has no end of options, the host check alone keeps the host a host.
std::vector<std::string> windowsPingArguments(const std::string& host);
std::vector<std::string> linuxPingArguments(const std::string& host);

// The `ping` of one platform: its arguments and how its output is read.
struct PingDialect {
    std::vector<std::string> (*arguments)(const std::string& host);
    std::optional<long long> (*milliseconds)(std::string_view output);
};

// The dialect of the `ping` this build runs (ping_windows.cpp, ping_linux.cpp).
PingDialect platformPingDialect();

// The result of one run: the tool's failure for a failed run, else the parsed time.
PingResult pingResultFromRun(const PingTarget& target, const platform::ToolRun& run,
                             std::optional<long long> (*parse)(std::string_view));

}  // namespace kv::netdiag
