/*
 * Finds the IPv4 gateway of the interface that holds the outbound address, either in the interface
 * table or in ipconfig text. The text reader is a small state machine over scanLines: a header
 * opens an adapter block, the outbound address marks it as the right one, and a gateway line
 * counts only after that mark. combineGatewayPaths chains two such sources and calls the second
 * only when the first gave no address.
 */
#include "netdiag/gateway_rules.h"

#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>

#include "common/text.h"
#include "netdiag/line_scan.h"
#include "netdiag/patterns.h"
#include "platform/interfaces.h"

namespace kv::netdiag {

namespace {

// The gateway label of `ipconfig` in English, Czech, Slovak, German, Polish, Hungarian,
// French, Spanish and Italian.
constexpr std::array<std::string_view, 9> kGatewayKeywords = {
    "default gateway", "výchozí brána", "predvolená brána", "standardgateway",     "brama domyślna",
    "alapértelmezett", "passerelle",    "puerta de enlace", "gateway predefinita",
};

}  // namespace

Error adapterHasNoGateway() {
    return Error("adapter has no gateway", std::string(kNoGatewayOnAdapter));
}

Error defaultGatewayNotFound() {
    return Error("default gateway not found", std::string(kGatewayNotFound));
}

bool lineMatchesGateway(std::string_view line) {
    // The keywords are stored in lower case, so the line is lowered before the search.
    std::string lowered = asciiLower(line);
    for (std::string_view keyword : kGatewayKeywords) {
        if (lowered.contains(keyword)) {
            return true;
        }
    }
    return false;
}

Result<IPAddress> gatewayOfHolder(const IPAddress& outbound,
                                  const std::vector<platform::NetworkInterface>& interfaces) {
    const platform::NetworkInterface* holder = platform::interfaceHolding(interfaces, outbound);
    if (holder == nullptr) {
        return defaultGatewayNotFound();
    }
    // Gateways of other families are passed over; an interface with only IPv6 gateways ends in the
    // error below.
    for (const IPAddress& gw : holder->gateways) {
        if (gw.is4()) {
            return gw;
        }
    }
    return adapterHasNoGateway();
}

Result<IPAddress> gatewayFromIpconfig(std::string_view output, const IPAddress& outbound) {
    const std::string outboundText = outbound.toString();
    bool inAdapterBlock = false;
    bool foundOutbound = false;
    // ipconfig prints an empty line after every adapter header; that one line belongs to
    // the block and does not close it.
    bool afterHeader = false;
    std::optional<IPAddress> gateway;
    Status scan = scanLines(output, [&](std::string_view raw) {
        std::string_view line = trimSpace(raw);
        // Reads the flag and clears it in one step, so only the line directly after a header is
        // exempt from closing the block.
        const bool headerBefore = std::exchange(afterHeader, false);
        if (line.empty()) {
            // In "Ethernet adapter Ethernet:", empty line, address lines, empty line, the first
            // empty line is skipped and the second one closes the block.
            if (!headerBefore) {
                inAdapterBlock = false;
                foundOutbound = false;
            }
            return true;
        }
        // A trailing colon marks an adapter header. Lines naming IPv4 are excluded, since an
        // address label with nothing after it also ends in a colon. A new header forgets the mark
        // of the previous block.
        if (line.back() == ':' && !line.contains("IPv4")) {
            inAdapterBlock = true;
            foundOutbound = false;
            afterHeader = true;
            return true;
        }
        if (!inAdapterBlock) {
            return true;
        }
        if (!foundOutbound && line.contains(outboundText)) {
            foundOutbound = true;
        } else if (foundOutbound && lineMatchesGateway(line)) {
            // A gateway line without a readable IPv4 address does not end the search; later lines
            // of the block may still match.
            if (auto text = ipv4Regex.find(line)) {
                if (auto ip = IPAddress::parse(*text)) {
                    gateway = *ip;
                    return false;
                }
            }
        }
        return true;
    });
    if (gateway) {
        return *gateway;
    }
    // A too-long line is reported as itself, because the gateway might have stood after it.
    if (!scan) {
        return scan.error();
    }
    return defaultGatewayNotFound();
}

Result<IPAddress> combineGatewayPaths(Result<IPAddress> fromAPI,
                                      const std::function<Result<IPAddress>()>& fallback) {
    // A successful but empty address counts as no answer. Once the fallback runs, its result
    // replaces the first one, including the first one's error.
    if ((fromAPI.ok() && !fromAPI->empty()) || !fallback) {
        return fromAPI;
    }
    return fallback();
}

}  // namespace kv::netdiag
