// On Linux the domain controller is found the way domain members find it: through the
// DNS SRV records "_ldap._tcp.dc._msdcs.<domain>", asked of the system's resolver.

#include <arpa/nameser.h>
#include <netdb.h>
#include <netinet/in.h>
#include <resolv.h>
#include <sys/socket.h>

#include <array>
#include <cstring>
#include <vector>

#include "common/ip_address.h"
#include "netdiag/dc.h"
#include "netdiag/dc_rules.h"
#include "netdiag/srv_answer.h"

namespace kv::netdiag {

namespace {

// The preferred SRV record of the domain's controllers.
Result<SrvRecord> lookupDCRecord(std::string_view domain) {
    const std::string name = dcSrvName(domain);
    std::vector<unsigned char> answer(65535);
    // res_query uses the calling thread's own resolver state.
    int len = ::res_query(name.c_str(), ns_c_in, ns_t_srv, answer.data(),
                          static_cast<int>(answer.size()));
    if (len < 0) {
        return Error("DNS SRV lookup of " + name + " failed: " + ::hstrerror(h_errno));
    }
    auto records =
        parseSrvAnswer(std::span<const std::uint8_t>(answer.data(), static_cast<std::size_t>(len)));
    if (!records) {
        return Error::wrap("DNS SRV lookup of " + name + ": %w", records.error());
    }
    const SrvRecord* best = preferredSrvRecord(*records);
    if (best == nullptr) {
        return Error("could not find domain controller in DNS SRV answer for " + name,
                     std::string(kDCNotParsed));
    }
    return *best;
}

// The first IPv4 address of a host name, or "" when it has none.
std::string firstIPv4(const std::string& host) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    if (::getaddrinfo(host.c_str(), nullptr, &hints, &list) != 0) {
        return {};
    }
    std::string out;
    for (addrinfo* ai = list; ai != nullptr && out.empty(); ai = ai->ai_next) {
        if (ai->ai_family == AF_INET && ai->ai_addrlen >= sizeof(sockaddr_in)) {
            const auto* in = reinterpret_cast<const sockaddr_in*>(ai->ai_addr);
            out = IPAddress::fromBytes(std::span<const std::uint8_t>(
                                           reinterpret_cast<const std::uint8_t*>(&in->sin_addr), 4))
                      .toString();
        }
    }
    ::freeaddrinfo(list);
    return out;
}

}  // namespace

Result<std::string> DomainControllerHost(std::string_view domain) {
    if (domain.empty()) {
        return emptyDomainError();
    }
    Result<SrvRecord> rec = lookupDCRecord(domain);
    if (!rec) {
        return rec.error();
    }
    std::string address = firstIPv4(rec->target);
    if (!address.empty()) {
        return address;
    }
    return rec->target;
}

Result<std::string> DomainControllerFQDN(std::string_view domain) {
    if (domain.empty()) {
        return emptyDomainError();
    }
    Result<SrvRecord> rec = lookupDCRecord(domain);
    if (!rec) {
        if (rec.error().has(kDCNotParsed)) {
            return std::string();  // an answer without a usable name: not told
        }
        return rec.error();
    }
    return fqdnFromHost(rec->target, domain);
}

}  // namespace kv::netdiag
