/*
 * Builds the support request as a mailto: address and hands it to the mail handler supplied by the
 * services. openSupportEmail takes the recipient from the configured address, collects the device
 * name and the report, builds the new address, checks its length and starts the handler. An
 * unusable recipient, an overlong address or a failed start is logged and ends the run early, with
 * the outcome filled in as far as it got.
 */
#include "helpdesk/support_email.h"

#include "helpdesk/url.h"
#include "ui/format_text.h"

namespace kv::helpdesk {

TicketRecipient mailtoRecipient(std::string_view mailtoURL) {
    Result<URL> url = parseURL(mailtoURL);
    if (!url) {
        return {{}, url.error()};
    }
    // The opaque part wins over the path; the text is searched by hand only when both are empty.
    std::string recipient = !url->Opaque.empty() ? url->Opaque : url->Path;
    if (recipient.empty() && isMailto(mailtoURL)) {
        std::string_view rest = mailtoURL;
        if (rest.starts_with("mailto:")) {
            rest.remove_prefix(7);
        }
        if (rest.starts_with("MAILTO:")) {
            rest.remove_prefix(7);
        }
        // Cuts off the query: "desk?subject=x" gives "desk". Without a '?', find returns npos and
        // the whole rest is taken.
        recipient = std::string(rest.substr(0, rest.find('?')));
    }
    return {recipient, std::nullopt};
}

std::string buildSupportMailto(std::string_view recipient, std::string_view hostname,
                               std::string_view body) {
    const std::string subject = kv::ui::fillFormat(kSupportSubject, {hostname});
    std::string url = "mailto:";
    // Recipient and query values have separate escaping functions, so keep each with its own part.
    url += escapeMailtoRecipient(recipient);
    url += "?subject=";
    url += escapeQueryValue(subject);
    url += "&body=";
    url += escapeQueryValue(body);
    return url;
}

TicketOutcome openSupportEmail(const std::string& mailtoURL, std::string_view lang,
                               kv::logging::Logger& logger, const SupportServices& services) {
    TicketOutcome outcome;
    const TicketRecipient recipient = mailtoRecipient(mailtoURL);
    if (recipient.parseError) {
        logger.Error("email_parse_error", &*recipient.parseError, {{"url", mailtoURL}});
        return outcome;
    }
    if (recipient.address.empty()) {
        logger.Error("email_no_address", nullptr, {{"url", mailtoURL}});
        return outcome;
    }
    outcome.recipient = recipient.address;
    auto [device, deviceStatus] = services.deviceInfo();
    // Failed device information does not stop the mail: the subject says "Unknown", while
    // outcome.hostname stays empty.
    const std::string hostname = deviceStatus ? device.Hostname : "Unknown";
    outcome.hostname = deviceStatus ? device.Hostname : "";
    outcome.report = generateSupportEmailBody(lang, services);
    const std::string url = buildSupportMailto(recipient.address, hostname, outcome.report);
    // Measured after escaping, on the full address the handler would get. A length equal to the
    // limit still passes.
    if (url.size() > services.mailHandlerUrlLimit) {
        outcome.kind = TicketOutcome::Kind::TooLong;
        outcome.urlLength = url.size();
        outcome.urlLimit = services.mailHandlerUrlLimit;
        logger.Error("email_too_long", nullptr,
                     {{"length", std::to_string(url.size())},
                      {"limit", std::to_string(services.mailHandlerUrlLimit)}});
        return outcome;
    }
    if (Status started = services.startMailHandler(url); !started) {
        outcome.kind = TicketOutcome::Kind::HandlerFailed;
        outcome.cause = started.error().text();
        logger.Error("email_open_error", &started.error(), {{"url", url}});
        return outcome;
    }
    outcome.kind = TicketOutcome::Kind::Opened;
    logger.Info("email_opened", {{"url", url}, {"hostname", hostname}});
    return outcome;
}

}  // namespace kv::helpdesk
