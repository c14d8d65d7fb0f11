// See adapter_linux_rules.h.

#include "netdiag/adapter_linux_rules.h"

#include "common/text.h"
#include "netdiag/dns_rules.h"

namespace kv::netdiag {

namespace {

// Splits on runs of spaces and tabs, so no empty word is returned. The results are views into
// `text` and are valid only as long as its storage.
std::vector<std::string_view> words(std::string_view text) {
    std::vector<std::string_view> out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t start = text.find_first_not_of(" \t", pos);
        if (start == std::string_view::npos) {
            break;
        }
        // The last word has no blank after it; min turns that npos into the end of the text, so
        // the loop also ends there.
        const std::size_t end = std::min(text.find_first_of(" \t", start), text.size());
        out.push_back(text.substr(start, end - start));
        pos = end;
    }
    return out;
}

// One server entry of resolved without its port, zone and server name.
std::optional<IPAddress> resolvedServer(std::string_view entry) {
    // The order of the cuts matters: "[fe80::1%3]:53#name" loses its server name, then the
    // brackets with the port behind them, then the zone, which leaves "fe80::1". A separator that
    // is absent gives npos, and substr then keeps the whole entry.
    entry = entry.substr(0, entry.find('#'));
    if (entry.starts_with('[')) {
        const std::size_t close = entry.find(']');
        if (close == std::string_view::npos) {
            return std::nullopt;
        }
        entry = entry.substr(1, close - 1);
    }
    entry = entry.substr(0, entry.find('%'));
    // An IPv4 address with a port has exactly one colon.
    if (const std::size_t colon = entry.find(':');
        colon != std::string_view::npos && entry.find(':', colon + 1) == std::string_view::npos) {
        entry = entry.substr(0, colon);
    }
    return IPAddress::parse(entry);
}

std::vector<IPAddress> parsedServers(const std::vector<std::string>& texts) {
    std::vector<IPAddress> out;
    for (const std::string& t : texts) {
        if (auto ip = resolvedServer(t)) {
            out.push_back(*ip);
        }
    }
    return out;
}

}  // namespace

std::optional<std::string_view> stateFileValue(std::string_view text, std::string_view key) {
    std::optional<std::string_view> value;
    for (std::string_view line : splitLines(text)) {
        line = trimSpace(line);
        // Requiring '=' right after the key keeps a longer key with the same beginning from
        // matching. The size test comes first so that the index stays in range.
        if (line.size() > key.size() && line.starts_with(key) && line[key.size()] == '=') {
            value = trimSpace(line.substr(key.size() + 1));
        }
    }
    return value;
}

std::vector<IPAddress> resolvedServers(std::string_view list) {
    std::vector<IPAddress> out;
    for (std::string_view entry : words(list)) {
        if (auto ip = resolvedServer(entry)) {
            out.push_back(*ip);
        }
    }
    return out;
}

std::string firstSearchDomain(std::string_view list) {
    for (std::string_view domain : words(list)) {
        if (!domain.starts_with('~')) {
            return std::string(domain);
        }
    }
    return {};
}

std::string resolvConfSearchDomain(std::string_view text) {
    std::string found;
    for (std::string_view line : splitLines(text)) {
        line = trimSpace(line);
        for (std::string_view key : {std::string_view("search"), std::string_view("domain")}) {
            if (line.size() > key.size() && line.starts_with(key) &&
                (line[key.size()] == ' ' || line[key.size()] == '\t')) {
                std::string_view rest = line.substr(key.size());
                rest = rest.substr(0, rest.find_first_of("#;"));
                // A later matching line replaces the result even when it yields no domain: "search
                // a.example" followed by "search ~corp" gives "".
                found = firstSearchDomain(rest);
            }
        }
    }
    return found;
}

// Changes the table in place. One decision, taken from resolv.conf, selects per-link or global
// name servers for the whole table; the DHCP lease is then looked up for each non-loopback link in
// either case.
void applyLinuxResolverFiles(std::vector<platform::NetworkInterface>& table,
                             const LinuxResolverFiles& files) {
    const std::vector<std::string> nameservers = parseResolvConfNameservers(files.resolvConf);
    const bool perLink = onlyLocalStubs(nameservers);
    const std::vector<IPAddress> global = parsedServers(nameservers);
    const std::string globalSuffix = resolvConfSearchDomain(files.resolvConf);
    for (platform::NetworkInterface& n : table) {
        if (n.loopback) {
            continue;
        }
        if (perLink) {
            // An unset callback counts as a missing file, so callers may leave either function
            // empty.
            const std::optional<std::string> state =
                files.resolvedLink ? files.resolvedLink(n.index) : std::nullopt;
            // Without a state file the link keeps the servers and suffix it came with. With one,
            // both are overwritten, and a missing SERVERS or DOMAINS key clears the matching
            // field.
            if (state) {
                n.dnsServers = resolvedServers(stateFileValue(*state, "SERVERS").value_or(""));
                n.dnsSuffix = firstSearchDomain(stateFileValue(*state, "DOMAINS").value_or(""));
            }
        } else if (!n.gateways.empty()) {
            n.dnsServers = global;
            n.dnsSuffix = globalSuffix;
        }
        const std::optional<std::string> lease =
            files.networkdLease ? files.networkdLease(n.index) : std::nullopt;
        if (lease) {
            // A lease can only turn the flag on; a link without a lease keeps its flag and server.
            // If SERVER_ADDRESS is present but does not parse, the server is reset to a default
            // IPAddress.
            n.dhcpEnabled = true;
            if (auto server = stateFileValue(*lease, "SERVER_ADDRESS")) {
                n.dhcpServer = IPAddress::parse(*server).value_or(IPAddress());
            }
        }
    }
}

}  // namespace kv::netdiag
