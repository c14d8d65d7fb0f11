/*
 * Decides which network interface represents the machine's connection and describes it. A
 * classifier, by name or by interface type, is handed to chooseConnection, which walks the table
 * and returns a type and an interface name. connectionFromChoice then turns that choice into the
 * final record, fetching link details through the caller's callbacks. The sysfs helpers turn raw
 * speed and duplex text into display strings. Nothing is kept between calls.
 */
#include "netdiag/connection_rules.h"

#include <charconv>

#include "common/text.h"

namespace kv::netdiag {

std::string_view connectionTypeText(ConnectionType type) {
    switch (type) {
        case ConnectionType::Ethernet:
            return "Ethernet";
        case ConnectionType::WiFi:
            return "WiFi";
        case ConnectionType::DialupVPN:
            return "Dialup/VPN";
        case ConnectionType::Unknown:
            break;
    }
    return "Unknown";
}

InterfaceKind kindFromName(std::string_view name) {
    // The order of the tests decides names that match several words: "vEthernet (Wi-Fi)" counts as
    // Wi-Fi although it also contains "ethernet". Lowering the name first makes the matches ignore
    // ASCII case.
    std::string lowered = asciiLower(name);
    if (lowered.contains("wi-fi") || lowered.contains("wifi") || lowered.contains("wireless")) {
        return InterfaceKind::WiFi;
    }
    if (lowered.contains("vpn") || lowered.contains("ppp") || lowered.contains("dialup")) {
        return InterfaceKind::DialupVPN;
    }
    if (lowered.contains("ethernet") || lowered.contains("eth")) {
        return InterfaceKind::Wired;
    }
    return InterfaceKind::Other;
}

InterfaceKind kindFromIfType(std::uint32_t ifType) {
    switch (ifType) {
        case platform::kIfTypeWiFi:
            return InterfaceKind::WiFi;
        case platform::kIfTypePPP:
        case platform::kIfTypeTunnel:
            return InterfaceKind::DialupVPN;
        case platform::kIfTypeEthernet:
            return InterfaceKind::Wired;
        default:
            return InterfaceKind::Other;
    }
}

ConnectionChoice chooseConnection(const std::vector<platform::NetworkInterface>& interfaces,
                                  InterfaceKind (*kindOf)(const platform::NetworkInterface&)) {
    // Points into `interfaces` and stays null until a Wi-Fi link is seen, so it also records
    // whether a later wired link may still win.
    const platform::NetworkInterface* wifi = nullptr;
    for (const platform::NetworkInterface& iface : interfaces) {
        if (!iface.up || iface.loopback) {
            continue;
        }
        // Order in the table matters: Wi-Fi then wired gives Wi-Fi, wired then Wi-Fi gives
        // Ethernet, Wi-Fi then VPN gives the VPN, but wired then VPN gives Ethernet because the
        // wired link returns at once. A break here leaves only the switch, and the walk goes on.
        switch (kindOf(iface)) {
            case InterfaceKind::WiFi:
                wifi = &iface;
                break;
            case InterfaceKind::DialupVPN:
                return {ConnectionType::DialupVPN, iface.name};
            case InterfaceKind::Wired:
                if (wifi == nullptr) {
                    return {ConnectionType::Ethernet, iface.name};
                }
                break;
            case InterfaceKind::Other:
                break;
        }
    }
    if (wifi != nullptr) {
        return {ConnectionType::WiFi, wifi->name};
    }
    // The default choice has type Unknown and an empty name.
    return {};
}

ConnectionInfo connectionFromChoice(
    const ConnectionChoice& choice,
    const std::function<EthernetLink(std::string_view)>& ethernetLink,
    const std::function<WifiLink(std::string_view)>& wifiLink) {
    ConnectionInfo info;
    info.Type = choice.type;
    // At most one callback runs, and only for its own type. Dial-up/VPN gets just the interface
    // name, and Unknown leaves every other field at its default.
    switch (choice.type) {
        case ConnectionType::Ethernet: {
            info.Interface = choice.interfaceName;
            EthernetLink link = ethernetLink(choice.interfaceName);
            info.LinkSpeed = link.speed;
            info.Duplex = link.duplex;
            break;
        }
        case ConnectionType::WiFi: {
            info.Interface = choice.interfaceName;
            WifiLink link = wifiLink(choice.interfaceName);
            info.SSID = link.ssid;
            info.LinkSpeed = link.receiveRate;
            break;
        }
        case ConnectionType::DialupVPN:
            info.Interface = choice.interfaceName;
            break;
        case ConnectionType::Unknown:
            break;
    }
    return info;
}

std::string linkSpeedFromSysfs(std::string_view speedText) {
    std::string_view text = trimSpace(speedText);
    long long mbps = 0;
    // from_chars stops at the first character that is not part of the number, so the check of
    // `end` below rejects text with a tail, such as "1000x".
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), mbps);
    // The kernel prints -1 (or 4294967295 on old kernels) when the speed is unknown.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || mbps <= 0 ||
        mbps >= 4294967295LL) {
        return {};
    }
    if (mbps < 1000) {
        return decimal(mbps) + " Mbps";
    }
    std::string out = decimal(mbps / 1000);
    // Keeps one decimal digit by truncation: 2500 gives 2 and 500 / 100 = 5, so "2.5 Gbps"; 1290
    // gives "1.2 Gbps". A zero digit is dropped, so 1000 gives "1 Gbps".
    long long tenths = (mbps % 1000) / 100;
    if (tenths != 0) {
        out += '.';
        out += static_cast<char>('0' + tenths);
    }
    return out + " Gbps";
}

std::string duplexFromSysfs(std::string_view duplexText) {
    // Trimming matters because sysfs values end in a line break, which would defeat the exact
    // comparisons.
    std::string_view text = trimSpace(duplexText);
    if (text == "full") {
        return "FDX";
    }
    if (text == "half") {
        return "HDX";
    }
    return {};
}

}  // namespace kv::netdiag
