/*
 * Turns captured nltest text into a controller address or name, and completes controller names.
 * Both readers walk the output with scanLines, trim each line and try the shared patterns on it;
 * the host reader goes through the whole output, while the full-name reader stops at its first
 * hit. The code kDCNotParsed marks output without a usable name, so a caller can tell that case
 * from a failed look-up.
 */
#include "netdiag/dc_rules.h"

#include "common/text.h"
#include "netdiag/line_scan.h"
#include "netdiag/patterns.h"

namespace kv::netdiag {

Error emptyDomainError() {
    return Error("domain name is empty", std::string(kEmptyDomain));
}

Error nltestFailure(Error cause, std::string_view stderrText) {
    // The text has to be complete before the return, which moves the cause away.
    std::string text =
        "nltest failed: " + cause.text() + " (stderr: " + std::string(stderrText) + ")";
    return Error::withCause(std::move(text), std::move(cause));
}

bool looksIPv4(std::string_view text) {
    return ipv4Regex.matches(text);
}

Result<std::string> dcHostFromNltest(std::string_view output) {
    std::string address;
    std::string name;
    Status scan = scanLines(output, [&](std::string_view raw) {
        std::string_view line = trimSpace(raw);
        // There is no early stop, so when several lines match, the last address and the last name
        // win.
        if (auto a = dcAddressRegex.find(line)) {
            address = std::string(*a);
        }
        if (auto n = dcNameRegex.find(line)) {
            name = std::string(*n);
        }
        return true;
    });
    // A too-long line discards an address or name already read from earlier lines.
    if (!scan) {
        return scan.error();
    }
    if (!address.empty() && looksIPv4(address)) {
        return address;
    }
    if (!name.empty()) {
        return name;
    }
    return Error("could not parse domain controller from nltest output", std::string(kDCNotParsed));
}

Result<std::string> dcFQDNFromNltest(std::string_view output, std::string_view domain) {
    std::string fqdn;
    Status scan = scanLines(output, [&](std::string_view raw) {
        std::string_view line = trimSpace(raw);
        if (auto full = dcFQDNRegex.find(line)) {
            fqdn = std::string(*full);
            return false;
        }
        // The domain is compared case-sensitively, and address lines are left out.
        if (line.contains(domain) && line.contains(".") && !line.contains("Address:")) {
            if (auto n = dcNameRegex.find(line); n && n->contains(".")) {
                fqdn = std::string(*n);
                return false;
            }
        }
        return true;
    });
    // A hit ends the scan, so a too-long line further down cannot turn it into an error.
    if (!fqdn.empty()) {
        return fqdn;
    }
    if (!scan) {
        return scan.error();
    }
    return std::string();
}

std::string fqdnFromHost(std::string_view host, std::string_view domain) {
    if (host.empty() || looksIPv4(host)) {
        return {};
    }
    if (!host.contains(".") && domain.contains(".")) {
        std::vector<std::string_view> labels = splitAll(domain, ".");
        if (labels.size() > 1) {
            std::string out(host);
            for (std::size_t i = 1; i < labels.size(); ++i) {
                out += '.';
                out += labels[i];
            }
            return out;
        }
        return {};
    }
    // A dotted host is returned unchanged, whatever the domain: "dc1.other.example" stays as it is
    // for "corp.example".
    if (host.contains(".")) {
        return std::string(host);
    }
    return {};
}

}  // namespace kv::netdiag
