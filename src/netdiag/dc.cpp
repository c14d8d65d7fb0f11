/*
 * Turns an empty domain into the shared error before a platform look-up starts, and passes other
 * domains on unchanged along with the look-up's result.
 */
#include "netdiag/dc.h"

#include "netdiag/dc_rules.h"

namespace kv::netdiag {

Result<std::string> DomainControllerHost(std::string_view domain) {
    if (domain.empty()) {
        return emptyDomainError();
    }
    return lookupDomainControllerHost(domain);
}

Result<std::string> DomainControllerFQDN(std::string_view domain) {
    if (domain.empty()) {
        return emptyDomainError();
    }
    return lookupDomainControllerFQDN(domain);
}

}  // namespace kv::netdiag
