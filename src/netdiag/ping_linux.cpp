#include "netdiag/ping.h"
#include "netdiag/ping_rules.h"
#include "platform/process.h"

namespace kv::netdiag {

PingResult PingOnce(const PingTarget& target) {
    platform::ProcessOptions options;
    options.stderrMode = platform::StderrMode::Merge;
    auto run = platform::runProcess("ping", linuxPingArguments(target.Host), options);
    return pingResultFromRun(target, run, &linuxPingMilliseconds);
}

}  // namespace kv::netdiag
