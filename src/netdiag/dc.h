#pragma once
// The Active Directory domain controller of the computer's domain: its address or name,
// and its full DNS name.

#include <string>
#include <string_view>

#include "common/error.h"

namespace kv::netdiag {

// The controller's IPv4 address when known, else its name. Error "domain name is empty"
// for an empty domain.
Result<std::string> DomainControllerHost(std::string_view domain);

// The controller's full DNS name; an empty text with no error when it cannot be told.
// Error "domain name is empty" for an empty domain.
Result<std::string> DomainControllerFQDN(std::string_view domain);

// The look-ups of this platform for a domain that is not empty (dc_windows.cpp:
// `nltest /dsgetdc:`; dc_linux.cpp: the DNS SRV records of the domain's controllers).
Result<std::string> lookupDomainControllerHost(std::string_view domain);
Result<std::string> lookupDomainControllerFQDN(std::string_view domain);

}  // namespace kv::netdiag
