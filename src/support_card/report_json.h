#pragma once
// The diagnostic report's facts as one JSON object, for support desks that collect the
// report with their own tools (`kelvora-cli report --json`). It says what the text report
// says, from the same facts: a fact the text leaves out (no device facts, no outbound
// address, no gateway, no controller, the time of a ping that was not answered) is left
// out here as well; no member is ever null. Values from the system and the network are
// kept as they are: the JSON encoder escapes their control characters.
//
// Members (README.md lists them with their meaning):
//   device             hostname, windows_version, manufacturer, model, serial_number
//   identity           user, domain_joined, azure_ad_joined, domain_fqdn,
//                      microsoft_login {host, reachable, avg_ms}
//   domain_controller  name, host, reachable, avg_ms
//   network            outbound_ip, prefix_len, mac, connection {type, name, link_speed,
//                      duplex}
//   pings              [{name, host, reachable, avg_ms}]: Microsoft, Google, Cloudflare,
//                      then the gateway
//   dns                servers [{address, reachable}]

#include <nlohmann/json_fwd.hpp>

#include "support_card/report_facts.h"

namespace kv::support_card {

nlohmann::json reportJson(const ReportFacts& facts);

}  // namespace kv::support_card
