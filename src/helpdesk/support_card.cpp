/*
 * Turns the support settings into the texts and links of one card, in the given language.
 * supportCardContent leaves out the ticket and self-service links when their address is empty, and
 * hyperlink decides by parsing whether a link will open.
 */
#include "helpdesk/support_card.h"

#include "helpdesk/url.h"
#include "ui/format_text.h"
#include "ui/i18n.h"

namespace kv::helpdesk {

namespace {

// A failed parse only clears `opens`; the link keeps its text and address, so it still appears on
// the card.
CardLink hyperlink(std::string text, const std::string& address) {
    return {CardLink::Kind::Hyperlink, std::move(text), address, parseURL(address).ok()};
}

}  // namespace

SupportCardContent supportCardContent(const kv::config::SupportConfig& support,
                                      std::string_view lang) {
    using kv::ui::fillFormat;
    using kv::ui::tr;
    SupportCardContent content;
    content.provider = fillFormat(tr(lang, "support_provider"), {support.ProviderName});
    for (const std::string& phone : support.Phones) {
        content.phones.push_back(fillFormat(tr(lang, "support_phone"), {phone}));
    }
    if (!support.TicketURL.empty()) {
        // A mailto: ticket becomes the e-mail button and is marked as opening without a parse
        // here.
        if (isMailto(support.TicketURL)) {
            content.links.push_back(
                {CardLink::Kind::EmailButton, tr(lang, "support_ticket"), support.TicketURL, true});
        } else {
            content.links.push_back(hyperlink(tr(lang, "support_ticket"), support.TicketURL));
        }
    }
    if (!support.SelfServiceURL.empty()) {
        content.links.push_back(
            hyperlink(tr(lang, "support_self_service"), support.SelfServiceURL));
    }
    for (const kv::config::SupportLink& link : support.ExtraLinks) {
        content.links.push_back(hyperlink(link.Label, link.URL));
    }
    return content;
}

}  // namespace kv::helpdesk
