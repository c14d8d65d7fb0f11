#pragma once
// The Active Directory domain controller of the computer's domain: its address or name,
// and its full DNS name.

#include <string>
#include <string_view>

#include "common/error.h"

namespace kv::netdiag {

// The controller's IPv4 address when known, else its name.
Result<std::string> DomainControllerHost(std::string_view domain);

// The controller's full DNS name; an empty text with no error when it cannot be told.
Result<std::string> DomainControllerFQDN(std::string_view domain);

}  // namespace kv::netdiag
