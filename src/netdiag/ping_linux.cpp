#include "netdiag/ping_rules.h"

namespace kv::netdiag {

// iputils `ping`: "-c 3 -W 2 -- host", "rtt min/avg/max/mdev = ...".
PingDialect platformPingDialect() {
    return {&linuxPingArguments, &linuxPingMilliseconds};
}

}  // namespace kv::netdiag
