#pragma once
// What the support card shows, decided without widgets: the provider line, one line per
// phone number, and the links in order (the ticket as an e-mail button or a link, the
// self-service portal, the extra links).

#include <string>
#include <string_view>
#include <vector>

#include "config/config.h"

namespace kv::helpdesk {

struct CardLink {
    enum class Kind {
        EmailButton,  // the ticket address is a mailto: address: the report e-mail
        Hyperlink,    // opened with the system's handler
    };
    Kind kind = Kind::Hyperlink;
    std::string text;
    std::string address;  // as configured
    // The address parsed, so a tap opens it; a link whose address did not parse is
    // shown and does nothing.
    bool opens = false;
};

struct SupportCardContent {
    std::string provider;             // "Provider: <name>", also for an empty name
    std::vector<std::string> phones;  // "Phone: <number>", in order
    std::vector<CardLink> links;
};

SupportCardContent supportCardContent(const kv::config::SupportConfig& support,
                                      std::string_view lang);

}  // namespace kv::helpdesk
