/*
 * Builds the PowerShell query for an adapter's link and reads the output of the link tools for
 * Ethernet and Wi-Fi. The parsers report no errors: a value that is not found stays empty in the
 * returned record. The two Wi-Fi readers go line by line through scanLines, while the adapter
 * reader searches the whole JSON text at once.
 */
#include "netdiag/link_tools.h"

#include <cstddef>
#include <optional>

#include "common/text.h"
#include "netdiag/line_scan.h"
#include "netdiag/patterns.h"

namespace kv::netdiag {

namespace {

// Splits "key: value" at the first ":"; nothing when there is no ":".
std::optional<std::string_view> valueAfterColon(std::string_view line) {
    // Cutting at the first colon keeps later ones in the value: "SSID : cafe:5G" gives "cafe:5G".
    std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) {
        return std::nullopt;
    }
    return trimSpace(line.substr(colon + 1));
}

}  // namespace

// Returns the text with its enclosing quotes, ready to stand in a script: O'Brien becomes
// 'O''Brien'.
std::string powerShellSingleQuoted(std::string_view text) {
    // PowerShell ends a single-quoted string at any of five quote marks: the apostrophe
    // and U+2018 to U+201B (UTF-8 E2 80 98 to E2 80 9B). Each is escaped by doubling it.
    std::string escaped = "'";
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\'') {
            escaped += "''";
        } else if (i + 2 < text.size() && text[i] == '\xE2' && text[i + 1] == '\x80' &&
                   text[i + 2] >= '\x98' && text[i + 2] <= '\x9B') {
            // The whole three-byte mark is doubled, since repeating one byte would break the
            // UTF-8. The range test compares char with char and so holds whether char is signed or
            // not.
            const std::string_view mark = text.substr(i, 3);
            escaped += mark;
            escaped += mark;
            // Together with the loop's own step this passes all three bytes of the mark.
            i += 2;
        } else {
            escaped += text[i];
        }
    }
    return escaped + "'";
}

// Errors are silenced, so an unknown adapter yields output without LinkSpeed, which
// parseNetAdapterOutput answers with an empty link.
std::string netAdapterScript(std::string_view ifaceName) {
    return "(Get-NetAdapter -Name " + powerShellSingleQuoted(ifaceName) +
           " -ErrorAction SilentlyContinue | Select-Object LinkSpeed, FullDuplex) | "
           "ConvertTo-Json -Compress";
}

EthernetLink parseNetAdapterOutput(std::string_view output) {
    EthernetLink link;
    std::string_view text = trimSpace(output);
    if (!text.contains("LinkSpeed")) {
        return link;
    }
    if (auto speed = linkSpeedRegex.find(text)) {
        link.speed = std::string(*speed);
    }
    // The exact text without a blank after the colon relies on -Compress in netAdapterScript. Any
    // other value, such as null, leaves the duplex empty.
    if (text.contains("\"FullDuplex\":true")) {
        link.duplex = "FDX";
    } else if (text.contains("\"FullDuplex\":false")) {
        link.duplex = "HDX";
    }
    return link;
}

WifiLink parseNetshInterfaces(std::string_view output) {
    WifiLink link;
    bool haveSSID = false;
    bool haveRate = false;
    // The reading has no line limit of its own; a too-long line ends it.
    (void)scanLines(output, [&](std::string_view raw) {
        std::string_view line = trimSpace(raw);
        // The first SSID line wins, even with an empty value, which is why a flag is kept instead
        // of testing the text. A "BSSID" line does not match, because the label must start the
        // line.
        if (!haveSSID && startsWithFold(line, "ssid")) {
            if (auto value = valueAfterColon(line)) {
                link.ssid = std::string(*value);
                haveSSID = true;
            }
        }
        if (!haveRate && startsWithFold(line, "receive rate")) {
            if (auto value = valueAfterColon(line)) {
                link.receiveRate = std::string(*value);
                haveRate = true;
            }
        }
        return true;
    });
    return link;
}

WifiLink parseIwLink(std::string_view output) {
    WifiLink link;
    (void)scanLines(output, [&](std::string_view raw) {
        std::string_view line = trimSpace(raw);
        // Here the text itself is the flag, so an empty SSID lets a later line fill it.
        if (link.ssid.empty() && line.starts_with("SSID:")) {
            link.ssid = std::string(trimSpace(line.substr(5)));
        } else if (link.receiveRate.empty() && line.starts_with("rx bitrate:")) {
            std::string_view rest = trimSpace(line.substr(11));
            std::size_t end = 0;
            // Measures the leading number: "866.7 MBit/s VHT-MCS 9" stops at 5 and gives "866.7".
            while (end < rest.size() &&
                   ((rest[end] >= '0' && rest[end] <= '9') || rest[end] == '.')) {
                ++end;
            }
            // The rate is returned without its unit, so it is accepted only when the expected unit
            // follows.
            if (end > 0 && rest.substr(end).starts_with(" MBit/s")) {
                link.receiveRate = std::string(rest.substr(0, end));
            }
        }
        return true;
    });
    return link;
}

}  // namespace kv::netdiag
