#pragma once
// What the support card shows, decided without widgets: the provider line, one line per
// phone number, and the links in order (the ticket as an e-mail button or a link, the
// self-service portal, the extra links).

#include <string>
#include <string_view>
#include <vector>

#include "config/config.h"
#include "config/config_check.h"

namespace kv::support_card {

struct CardLink {
    enum class Kind {
        EmailButton,  // the ticket address is a mailto: address: the report e-mail
        Hyperlink,    // opened with the system's handler
    };
    Kind kind = Kind::Hyperlink;
    std::string text;
    // The address to open (the parsed address written anew) when `opens`; else the
    // address as configured, shown as plain text.
    std::string address;
    // Only http and https links open (see linkTarget); any other is shown as text and
    // reported once as a configuration error.
    bool opens = false;
    std::string key;      // where the address is configured: "[support.links] wiki"
    std::string refusal;  // why it does not open
};

struct SupportCardContent {
    // "Provider: <name>"; also for an empty name, unless there is a notice.
    std::string provider;
    std::vector<std::string> phones;  // "Phone: <number>", in order
    std::vector<CardLink> links;
    // A configuration that was not loaded, or one whose values were replaced, says so
    // here (in place of an empty provider line); empty otherwise.
    std::string notice;
};

SupportCardContent supportCardContent(
    const kv::config::SupportConfig& support, std::string_view lang,
    kv::config::ConfigState state = kv::config::ConfigState::Loaded);

// The catalog text of the card's notice for `state` (empty for a clean load).
std::string configNotice(kv::config::ConfigState state, std::string_view lang);

}  // namespace kv::support_card
