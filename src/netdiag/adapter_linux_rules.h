#pragma once
// Where Linux keeps the adapters' name servers and DHCP servers, read into the interface
// table. Plain functions over file contents: the Linux fetcher gives them the files, the
// tests give them hand-made ones on every platform.
//
// The name servers: when resolv.conf names only a local stub resolver (systemd-resolved's
// 127.0.0.53), the servers the stub forwards to are per link, in resolved's state file
// of the link (/run/systemd/resolve/netif/<index>: "SERVERS=", "DOMAINS="). Otherwise
// resolv.conf's servers are the machine's one list, and they go to the links that carry
// a default route (the links the queries leave by), with resolv.conf's first search
// domain as the suffix.
//
// The DHCP server: systemd-networkd's lease of the link (/run/systemd/netif/leases/<index>,
// "SERVER_ADDRESS="); a lease there also marks the link's DHCP client as on.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/ip_address.h"
#include "platform/network_interface.h"

namespace kv::netdiag {

// The value of "KEY=value" in a systemd state file (the last line with that key wins,
// as in an environment file); nothing when the key is absent.
std::optional<std::string_view> stateFileValue(std::string_view text, std::string_view key);

// The addresses of a blank-separated server list of resolved ("1.1.1.1",
// "1.1.1.1:53", "[2606:4700::1111]:53", "fe80::1%3", "9.9.9.9#dns.quad9.net");
// entries that are no address are left out.
std::vector<IPAddress> resolvedServers(std::string_view list);

// The first domain of a blank-separated domain list that is a search domain (a routing
// domain "~corp" is not); "" for none.
std::string firstSearchDomain(std::string_view list);

// The first domain of resolv.conf's last "search" or "domain" line; "" for none.
std::string resolvConfSearchDomain(std::string_view text);

// The files the rules read; a function gives nothing when the file is not there.
struct LinuxResolverFiles {
    std::string resolvConf;
    std::function<std::optional<std::string>(std::uint32_t index)> resolvedLink;
    std::function<std::optional<std::string>(std::uint32_t index)> networkdLease;
};

// Fills the name servers, DNS suffixes, DHCP servers and DHCP flags of `table`.
void applyLinuxResolverFiles(std::vector<platform::NetworkInterface>& table,
                             const LinuxResolverFiles& files);

}  // namespace kv::netdiag
