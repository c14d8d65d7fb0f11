#include "netdiag/ping_rules.h"

namespace kv::netdiag {

// Windows `ping`: "-n 3 -w 2000", "Average = 12ms".
PingDialect platformPingDialect() {
    return {&windowsPingArguments, &windowsPingMilliseconds};
}

}  // namespace kv::netdiag
