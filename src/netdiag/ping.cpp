/*
 * Runs one blocking ping in three steps: the host is checked, the platform's dialect supplies the
 * arguments, and the same dialect's reader turns the output into a result, so arguments and
 * expected output format cannot drift apart.
 */
#include "netdiag/ping.h"

#include "netdiag/ping_rules.h"
#include "netdiag/tool_limits.h"

namespace kv::netdiag {

PingResult PingOnce(const PingTarget& target) {
    if (Status host = checkPingHost(target.Host); !host) {
        PingResult refused;
        refused.Target = target;
        refused.LastError = host.error();
        return refused;
    }
    const PingDialect dialect = platformPingDialect();
    platform::ProcessOptions options;
    options.stderrMode = platform::StderrMode::Merge;
    options.timeLimit = kPingTimeLimit;
    platform::ToolRun run = platform::runTool("ping", dialect.arguments(target.Host), options);
    return pingResultFromRun(target, run, dialect.milliseconds);
}

}  // namespace kv::netdiag
