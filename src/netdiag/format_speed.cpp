// See adapter_detail.h.

#include <cmath>
#include <cstdio>

#include "netdiag/adapter_detail.h"

namespace kv::netdiag {

namespace {

// "%d <unit>" when `value` is whole, else "%.1f <unit>".
std::string wholeOrOneDecimal(double value, const char* unit) {
    char buf[48];
    // A whole value drops the decimal: 1000000000 bps gives "1 Gbps", 2500000000 gives "2.5 Gbps".
    if (value == std::floor(value)) {
        std::snprintf(buf, sizeof buf, "%llu %s", static_cast<unsigned long long>(value), unit);
    } else {
        std::snprintf(buf, sizeof buf, "%.1f %s", value, unit);
    }
    return buf;
}

}  // namespace

// Picks the largest decimal unit (steps of 1000) that the speed reaches, so the tests must run
// from large to small. Zero gives an empty text.
std::string FormatSpeed(std::uint64_t bps) {
    if (bps == 0) {
        return {};
    }
    const double s = static_cast<double>(bps);
    if (bps >= 1000000000u) {
        return wholeOrOneDecimal(s / 1e9, "Gbps");
    }
    if (bps >= 1000000u) {
        return wholeOrOneDecimal(s / 1e6, "Mbps");
    }
    char buf[48];
    if (bps >= 1000u) {
        // Kbps are rounded to a whole number, so 999999 bps prints as "1000 Kbps" and does not
        // move up to Mbps.
        std::snprintf(buf, sizeof buf, "%.0f Kbps", s / 1000);
    } else {
        std::snprintf(buf, sizeof buf, "%llu bps", static_cast<unsigned long long>(bps));
    }
    return buf;
}

}  // namespace kv::netdiag
