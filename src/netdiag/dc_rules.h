#pragma once
// Platform-neutral parts of the domain controller look-up: reading `nltest /dsgetdc:`
// output and completing a short controller name with the domain.

#include <string>
#include <string_view>

#include "common/error.h"

namespace kv::netdiag {

inline constexpr std::string_view kEmptyDomain = "domain_name_empty";
inline constexpr std::string_view kDCNotParsed = "dc_not_parsed";

Error emptyDomainError();

// "nltest failed: <cause> (stderr: <text>)", keeping the cause reachable.
Error nltestFailure(Error cause, std::string_view stderrText);

// True when the text holds a dotted quad anywhere (the IPv4 test of the look-ups).
bool looksIPv4(std::string_view text);

// The address when it is IPv4, else the name, else the parse error.
Result<std::string> dcHostFromNltest(std::string_view output);

// The first full name the output gives ("DC Name:", or a "DC:" line naming the domain
// with a dotted name); empty when none. Only a too-long line is an error.
Result<std::string> dcFQDNFromNltest(std::string_view output, std::string_view domain);

// Completes a controller host into a full name: a short name gets the domain's labels
// after the first one; a dotted name stays; an IPv4 address or empty text gives "".
std::string fqdnFromHost(std::string_view host, std::string_view domain);

}  // namespace kv::netdiag
