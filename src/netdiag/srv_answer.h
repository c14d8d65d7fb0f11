#pragma once
// Reading the SRV records of a DNS response message (the answer to the query for
// "_ldap._tcp.dc._msdcs.<domain>"). Every read is bounds-checked; a malformed message
// is an error, never a read past its end.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.h"

namespace kv::netdiag {

struct SrvRecord {
    std::uint16_t priority = 0;
    std::uint16_t weight = 0;
    std::uint16_t port = 0;
    std::string target;  // dotted name without the final dot
};

// The SRV records of the answer section, in message order (other record types are
// skipped).
Result<std::vector<SrvRecord>> parseSrvAnswer(std::span<const std::uint8_t> message);

// The record to use: lowest priority, then highest weight, then the first in order;
// records whose target is "." (service not offered) are left out. Nothing when none.
const SrvRecord* preferredSrvRecord(const std::vector<SrvRecord>& records);

// "_ldap._tcp.dc._msdcs.<domain>".
std::string dcSrvName(std::string_view domain);

}  // namespace kv::netdiag
