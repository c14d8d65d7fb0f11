#pragma once
// The diagnostic report of the support e-mail (and of `kelvora-cli report`): device,
// identity, network, ping and DNS sections in plain English text with CR LF line ends,
// written from the facts of one run (report_facts.h). Every probe goes through the
// services it is given, so tests hand in stand-ins. The e-mail of an open window adds its
// ping rows' history after those sections ("=== Ping History (last 10 min) ===", a line
// per target), once the window has recorded at least one ping cycle; a single run
// (`kelvora-cli report`) has no history and no such section.

#include <string>
#include <string_view>

#include "services/support_services.h"
#include "support_card/report_facts.h"

namespace kv::support_card {

// The caption of the operating system's line (catalog/os_caption.h): "Windows version" on
// Windows, "Operating system" elsewhere, where the value is the OS description.
extern const std::string_view kOsVersionCaption;

// The report of `facts`. `osCaption` names the operating system's line.
std::string reportText(const ReportFacts& facts, std::string_view osCaption = kOsVersionCaption);

// The report of the facts gathered from `services`. `lang` does not change it: support
// reads English. Blocks for every probe in turn (pings included), so it runs off the UI
// thread. `osCaption` names the operating system's line.
std::string generateSupportEmailBody(std::string_view lang,
                                     const kv::services::SupportServices& services,
                                     std::string_view osCaption = kOsVersionCaption);

}  // namespace kv::support_card
