/*
 * Checks the one-line text for a connection: its kind, a name in brackets and, where known, the
 * details of the link.
 */
#include "services/connection_text.h"

#include <gtest/gtest.h>

namespace kv::services {
namespace {

using kv::netdiag::ConnectionInfo;
using kv::netdiag::ConnectionType;

TEST(ConnectionTextTest, KindNameAndLinkDetails) {
    // For WiFi the brackets hold the third field and fall back to the second when it is empty. A
    // bare WiFi speed such as "866.7" gets its unit added, while Ethernet speeds bring their own.
    // "FDX" shows for Ethernet alone, and dial-up shows neither speed nor duplex.
    const struct {
        ConnectionInfo info;
        const char* want;
    } cases[] = {
        {{ConnectionType::Ethernet, "Ethernet 2", "", "1 Gbps", "", "FDX"},
         "Ethernet (Ethernet 2) — 1 Gbps, FDX"},
        {{ConnectionType::Ethernet, "eth0", "", "100 Mbps", "", ""}, "Ethernet (eth0) — 100 Mbps"},
        {{ConnectionType::Ethernet, "eth0", "", "", "", "HDX"}, "Ethernet (eth0) — HDX"},
        {{ConnectionType::Ethernet, "eth0", "", "", "", ""}, "Ethernet (eth0)"},
        {{ConnectionType::WiFi, "Wi-Fi", "Office", "866.7", "", ""}, "WiFi (Office) — 866.7 Mbps"},
        {{ConnectionType::WiFi, "Wi-Fi", "", "", "", ""}, "WiFi (Wi-Fi)"},
        {{ConnectionType::WiFi, "Wi-Fi", "Office", "", "", "FDX"}, "WiFi (Office)"},
        {{ConnectionType::DialupVPN, "Corp VPN", "", "", "", ""}, "Dialup/VPN (Corp VPN)"},
        {{ConnectionType::DialupVPN, "ppp0", "", "54", "", "FDX"}, "Dialup/VPN (ppp0)"},
        {{}, "Unknown ()"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(connectionText(c.info), c.want);
    }
}

}  // namespace
}  // namespace kv::services
