/*
 * Checks how the connection in use is picked and described. Each interface gets a kind, either
 * from the words of its name or from its numeric type. A walk over the interface list then turns
 * the kinds into one connection type and one interface name, and a last step asks a callback for
 * link details when the type has them. The walk takes its classifier as a function pointer, so
 * these tests run it with the name rule. The texts read from sysfs are checked apart from that
 * chain.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "netdiag/connection_rules.h"

namespace kv::netdiag {
namespace {

using platform::NetworkInterface;

// The defaults give an interface that is up and not a loopback, so a case spells out just the flag
// it is about. The loopback flag comes last, so setting it means passing the up flag too.
NetworkInterface iface(std::string name, bool up = true, bool loopback = false) {
    NetworkInterface n;
    n.name = std::move(name);
    n.up = up;
    n.loopback = loopback;
    return n;
}

// The Windows rule: the kind from the words of the name.
InterfaceKind kindOfName(const NetworkInterface& n) {
    // chooseConnection hands its classifier a whole interface, while kindFromName takes a name;
    // this wrapper joins the two and is passed by address in the walk test.
    return kindFromName(n.name);
}

TEST(ConnectionRules, KindFromWindowsNames) {
    struct Case {
        const char* name;
        InterfaceKind kind;
    };
    // Rows with words of two kinds fix the order of the tests. "VPN over Ethernet" contains "eth"
    // as well, so the VPN words have to be tried before the wired ones. "Bluetooth" has "eto" but
    // no "eth", which is why it ends as Other.
    const Case cases[] = {
        {"Wi-Fi", InterfaceKind::WiFi},
        {"WiFi 2", InterfaceKind::WiFi},
        {"Wireless Network Connection", InterfaceKind::WiFi},
        {"Ethernet", InterfaceKind::Wired},
        {"vEthernet (Default Switch)", InterfaceKind::Wired},
        {"Teth-Virtual", InterfaceKind::Wired},  // any "eth" counts
        {"Corp VPN", InterfaceKind::DialupVPN},
        {"PPPoE link", InterfaceKind::DialupVPN},
        {"Dialup", InterfaceKind::DialupVPN},
        {"Wireless VPN", InterfaceKind::WiFi},  // the Wi-Fi words are tested first
        {"VPN over Ethernet", InterfaceKind::DialupVPN},
        {"Bluetooth Network Connection", InterfaceKind::Other},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kindFromName(c.name), c.kind) << c.name;
    }
}

TEST(ConnectionRules, WalkOrderDecides) {
    struct Case {
        const char* what;
        std::vector<NetworkInterface> list;
        ConnectionType type;
        std::string chosen;
    };
    // The rows pin an asymmetric rule. A Wi-Fi interface is a candidate that a later Wi-Fi or VPN
    // replaces but a later wired one does not: Wi-Fi then Ethernet gives Wi-Fi, and Wi-Fi then
    // Wi-Fi 2 gives Wi-Fi 2. A wired or VPN interface met first keeps its place against what
    // follows. Interfaces that are down or loopback are passed over before their name can count.
    const std::vector<Case> cases = {
        {"wired then Wi-Fi",
         {iface("Ethernet"), iface("Wi-Fi")},
         ConnectionType::Ethernet,
         "Ethernet"},
        {"Wi-Fi then wired", {iface("Wi-Fi"), iface("Ethernet")}, ConnectionType::WiFi, "Wi-Fi"},
        {"two Wi-Fi: the later one",
         {iface("Wi-Fi"), iface("Wi-Fi 2")},
         ConnectionType::WiFi,
         "Wi-Fi 2"},
        {"VPN before wired ends the walk",
         {iface("Corp VPN"), iface("Ethernet")},
         ConnectionType::DialupVPN,
         "Corp VPN"},
        {"VPN after a Wi-Fi candidate still wins",
         {iface("Wi-Fi"), iface("PPP adapter")},
         ConnectionType::DialupVPN,
         "PPP adapter"},
        {"only loopback",
         {iface("Loopback Pseudo-Interface 1", true, true)},
         ConnectionType::Unknown,
         ""},
        {"down interfaces are skipped",
         {iface("Ethernet", false), iface("Wi-Fi")},
         ConnectionType::WiFi,
         "Wi-Fi"},
        {"loopback with a wired name is skipped",
         {iface("ethloop", true, true)},
         ConnectionType::Unknown,
         ""},
        {"unrelated names only",
         {iface("Bluetooth"), iface("isatap")},
         ConnectionType::Unknown,
         ""},
        {"empty list", {}, ConnectionType::Unknown, ""},
    };
    for (const Case& c : cases) {
        ConnectionChoice choice = chooseConnection(c.list, &kindOfName);
        EXPECT_EQ(choice.type, c.type) << c.what;
        // The name is checked along with the type because two Wi-Fi interfaces differ in nothing
        // else, and Unknown has to come with an empty name.
        EXPECT_EQ(choice.interfaceName, c.chosen) << c.what;
    }
}

TEST(ConnectionRules, LinkDetailsAreAskedOnlyForTheirKind) {
    // The counters and the name are captured by reference and shared by the conversions below, so
    // the totals near the end cover four of them together.
    int ethernetCalls = 0;
    int wifiCalls = 0;
    std::string askedName;
    auto eth = [&](std::string_view name) {
        ++ethernetCalls;
        askedName = std::string(name);
        return EthernetLink{"1 Gbps", "FDX"};
    };
    auto wifi = [&](std::string_view name) {
        ++wifiCalls;
        askedName = std::string(name);
        return WifiLink{"Office", "866.7"};
    };

    ConnectionInfo e = connectionFromChoice({ConnectionType::Ethernet, "Ethernet 2"}, eth, wifi);
    EXPECT_EQ(connectionTypeText(e.Type), "Ethernet");
    EXPECT_EQ(e.Interface, "Ethernet 2");
    EXPECT_EQ(e.LinkSpeed, "1 Gbps");
    EXPECT_EQ(e.Duplex, "FDX");
    EXPECT_EQ(e.SSID, "");
    // EthernetSPD stays empty even for a wired connection; the speed text goes to LinkSpeed.
    EXPECT_EQ(e.EthernetSPD, "");
    EXPECT_EQ(askedName, "Ethernet 2");

    ConnectionInfo w = connectionFromChoice({ConnectionType::WiFi, "Wi-Fi"}, eth, wifi);
    EXPECT_EQ(connectionTypeText(w.Type), "WiFi");
    EXPECT_EQ(w.SSID, "Office");
    // The Wi-Fi rate lands in the same LinkSpeed field as the wired speed and is copied as the
    // callback gave it, with no unit added.
    EXPECT_EQ(w.LinkSpeed, "866.7");
    EXPECT_EQ(w.Duplex, "");

    // A VPN keeps its interface name, but neither callback is asked, so the link fields stay
    // empty.
    ConnectionInfo v = connectionFromChoice({ConnectionType::DialupVPN, "VPN"}, eth, wifi);
    EXPECT_EQ(connectionTypeText(v.Type), "Dialup/VPN");
    EXPECT_EQ(v.Interface, "VPN");
    EXPECT_EQ(v.LinkSpeed, "");

    ConnectionInfo u = connectionFromChoice({}, eth, wifi);
    EXPECT_EQ(connectionTypeText(u.Type), "Unknown");
    EXPECT_EQ(u.Interface, "");
    // Four conversions have run by now: the first raised this counter, the second the Wi-Fi one,
    // and the VPN and Unknown ones raised neither.
    EXPECT_EQ(ethernetCalls, 1);
    EXPECT_EQ(wifiCalls, 1);

    // Ethernet whose adapter query printed nothing: still Ethernet, empty link fields.
    ConnectionInfo bare = connectionFromChoice(
        {ConnectionType::Ethernet, "Ethernet"}, [](std::string_view) { return EthernetLink{}; },
        wifi);
    EXPECT_EQ(bare.Type, ConnectionType::Ethernet);
    EXPECT_EQ(bare.LinkSpeed, "");
    EXPECT_EQ(bare.Duplex, "");
}

TEST(ConnectionRules, KindFromInterfaceType) {
    struct Case {
        std::uint32_t ifType;
        InterfaceKind kind;
    };
    // Tunnel and PPP share one kind. The bare 243 shows that a number outside the mapped types
    // falls to Other instead of failing.
    const Case cases[] = {
        {platform::kIfTypeWiFi, InterfaceKind::WiFi},
        {platform::kIfTypeEthernet, InterfaceKind::Wired},
        {platform::kIfTypeTunnel, InterfaceKind::DialupVPN},
        {platform::kIfTypePPP, InterfaceKind::DialupVPN},
        {platform::kIfTypeSoftwareLoopback, InterfaceKind::Other},
        {platform::kIfTypeOther, InterfaceKind::Other},
        {243, InterfaceKind::Other},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kindFromIfType(c.ifType), c.kind) << c.ifType;
    }
}

TEST(ConnectionRules, SysfsSpeedAndDuplexTexts) {
    struct Case {
        const char* speed;
        const char* text;
    };
    // The input is a count of Mbps, with or without a newline. From 1000 up it is divided into
    // Gbps, and a fraction shows when there is one: 2500 gives "2.5 Gbps", 1000 gives "1 Gbps".
    // -1, and 4294967295, which is -1 read as an unsigned 32-bit number, give an empty text, as do
    // empty and non-numeric input.
    const Case speeds[] = {
        {"1000\n", "1 Gbps"},   {"100\n", "100 Mbps"}, {"10\n", "10 Mbps"},  {"2500\n", "2.5 Gbps"},
        {"10000\n", "10 Gbps"}, {"-1\n", ""},          {"4294967295\n", ""}, {"", ""},
        {"fast", ""},
    };
    for (const Case& c : speeds) {
        EXPECT_EQ(linkSpeedFromSysfs(c.speed), c.text) << c.speed;
    }
    EXPECT_EQ(duplexFromSysfs("full\n"), "FDX");
    EXPECT_EQ(duplexFromSysfs("half\n"), "HDX");
    EXPECT_EQ(duplexFromSysfs("unknown\n"), "");
}

}  // namespace
}  // namespace kv::netdiag
