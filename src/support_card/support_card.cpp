/*
 * Turns the support configuration into the texts and links of a card, with its fixed labels taken
 * from the catalog in the requested language. supportCardContent settles the notice first, since
 * the provider line depends on it, then adds phones and links in a fixed order. Web addresses go
 * through hyperlink, which asks linkTarget whether they may open, while a mailto: ticket becomes
 * an e-mail button.
 */
#include "support_card/support_card.h"

#include "catalog/format_text.h"
#include "catalog/i18n.h"
#include "support_card/url.h"

namespace kv::support_card {

namespace {

CardLink hyperlink(std::string text, const std::string& address, std::string key) {
    // With mailto refused here, a mailto: self-service or extra link ends up as plain text with a
    // refusal; only the ticket address can get an e-mail button.
    LinkTarget target = linkTarget(address, false);
    return {CardLink::Kind::Hyperlink,
            std::move(text),
            target.opens ? std::move(target.address) : address,
            target.opens,
            std::move(key),
            std::move(target.refusal)};
}

}  // namespace

std::string configNotice(kv::config::ConfigState state, std::string_view lang) {
    switch (state) {
        case kv::config::ConfigState::NotLoaded:
            return kv::catalog::tr(lang, "support_config_not_loaded");
        case kv::config::ConfigState::ValuesReplaced:
            return kv::catalog::tr(lang, "support_config_values_replaced");
        // Any other state, Loaded included, gives no notice, and supportCardContent then shows the
        // provider line even for an empty name.
        default:
            return {};
    }
}

SupportCardContent supportCardContent(const kv::config::SupportConfig& support,
                                      std::string_view lang, kv::config::ConfigState state) {
    using kv::catalog::fillFormat;
    using kv::catalog::tr;
    SupportCardContent content;
    content.notice = configNotice(state, lang);
    if (content.notice.empty() || !support.ProviderName.empty()) {
        content.provider = fillFormat(tr(lang, "support_provider"), {support.ProviderName});
    }
    for (const std::string& phone : support.Phones) {
        content.phones.push_back(fillFormat(tr(lang, "support_phone"), {phone}));
    }
    if (!support.TicketURL.empty()) {
        if (isMailto(support.TicketURL)) {
            // Marked as opening without a parse: mailtoRecipient reads the address and finds its
            // errors when openSupportEmail runs.
            content.links.push_back({CardLink::Kind::EmailButton,
                                     tr(lang, "support_ticket"),
                                     support.TicketURL,
                                     true,
                                     "[support] ticket_url",
                                     {}});
        } else {
            content.links.push_back(
                hyperlink(tr(lang, "support_ticket"), support.TicketURL, "[support] ticket_url"));
        }
    }
    if (!support.SelfServiceURL.empty()) {
        content.links.push_back(hyperlink(tr(lang, "support_self_service"), support.SelfServiceURL,
                                          "[support] self_service_url"));
    }
    for (const kv::config::SupportLink& link : support.ExtraLinks) {
        content.links.push_back(hyperlink(link.Label, link.URL, "[support.links] " + link.Key));
    }
    return content;
}

}  // namespace kv::support_card
