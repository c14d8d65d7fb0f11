/*
 * Pins the text FormatSpeed gives for a bit rate, on both sides of each change of unit and at the
 * largest 64-bit value.
 */
#include <gtest/gtest.h>

#include "netdiag/adapter_detail.h"

namespace kv::netdiag {
namespace {

// The unit is chosen before rounding: 999999 is below a million, so it prints as 1000 Kbps.
TEST(FormatSpeedTest, DecimalUnitsAtEveryBoundary) {
    const struct {
        std::uint64_t bps;
        const char* want;
    } cases[] = {
        {0, ""},
        {1, "1 bps"},
        {999, "999 bps"},
        {1000, "1 Kbps"},
        {1500, "2 Kbps"},
        {2500, "2 Kbps"},  // an exact half goes to the even digit
        {999999, "1000 Kbps"},
        {1000000, "1 Mbps"},
        {54000000, "54 Mbps"},
        {866700000, "866.7 Mbps"},
        {999999999, "1000.0 Mbps"},
        {1000000000, "1 Gbps"},
        {2500000000, "2.5 Gbps"},
        {10000000000, "10 Gbps"},
        {18446744073709551615u, "18446744073.7 Gbps"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatSpeed(c.bps), c.want) << c.bps;
    }
}

}  // namespace
}  // namespace kv::netdiag
