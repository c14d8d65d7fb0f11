/*
 * Supplies the fixed list of Microsoft sign-in hosts, each a display label paired with its host
 * name.
 */
#include "netdiag/ping.h"

namespace kv::netdiag {

std::vector<PingTarget> AzureADEndpoints() {
    return {
        {"Microsoft Login", "login.microsoftonline.com"},
        {"Microsoft Authentication", "login.windows.net"},
        {"Azure AD SSO", "autologon.microsoftazuread-sso.com"},
    };
}

}  // namespace kv::netdiag
