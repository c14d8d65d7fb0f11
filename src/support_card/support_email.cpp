/*
 * Turns a configured ticket address into a mailto: address carrying the diagnostic report and
 * hands it to the mail handler. openSupportEmail reads the recipient first, so an unusable address
 * ends the call before the report is gathered, then builds the address and compares its length
 * with the handler's limit. Recipients are decoded and checked on the way in and escaped again by
 * buildSupportMailto on the way out. The TicketOutcome is filled along the way, so a failure after
 * gathering still carries the report.
 */
#include "support_card/support_email.h"

#include "catalog/format_text.h"
#include "common/text.h"
#include "support_card/url.h"

namespace kv::support_card {

namespace {

// A decoded recipient, refused when it holds what could end it in the handler's hands: a
// line break (a header of its own), another control character, or a "?" (a query of its
// own: cc, bcc, attachments).
Result<std::string> checkedRecipient(std::string decoded) {
    for (char c : decoded) {
        // char may be signed; without the cast a UTF-8 byte such as 0xC3 would be negative and
        // count as a control character.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || c == '?') {
            return Error("the recipient " + quote(decoded) +
                         " holds a line break, a control character or \"?\"");
        }
    }
    return decoded;
}

// The recipient as written, its escapes decoded, then checked.
Result<std::string> decodedRecipient(std::string_view written) {
    std::optional<std::string> decoded = unescapePercent(written);
    if (!decoded) {
        return Error("invalid URL escape in the recipient " + quote(written));
    }
    return checkedRecipient(std::move(*decoded));
}

TicketRecipient fromResult(Result<std::string> recipient) {
    if (!recipient) {
        return {{}, recipient.error()};
    }
    return {std::move(recipient).value(), std::nullopt};
}

}  // namespace

TicketRecipient mailtoRecipient(std::string_view mailtoURL) {
    Result<URL> url = parseURL(mailtoURL);
    if (!url) {
        return {{}, url.error()};
    }
    if (!url->Opaque.empty()) {
        return fromResult(decodedRecipient(url->Opaque));
    }
    if (!url->Path.empty()) {
        return fromResult(checkedRecipient(url->Path));  // the reader decoded the path
    }
    if (!isMailto(mailtoURL)) {
        return {};
    }
    std::string_view rest = mailtoURL;
    if (rest.starts_with("mailto:")) {
        rest.remove_prefix(7);
    }
    if (rest.starts_with("MAILTO:")) {
        rest.remove_prefix(7);
    }
    // "mailto:?subject=x" comes down to "?subject=x" here, and the cut at position 0 gives an
    // empty recipient. Without a "?" find returns npos and the whole rest is kept.
    return fromResult(decodedRecipient(rest.substr(0, rest.find('?'))));
}

std::string buildSupportMailto(std::string_view recipient, std::string_view hostname,
                               std::string_view body) {
    const std::string subject = kv::catalog::fillFormat(kSupportSubject, {hostname});
    std::string url = "mailto:";
    url += escapeMailtoRecipient(recipient);
    url += "?subject=";
    url += escapeQueryValue(subject);
    url += "&body=";
    url += escapeQueryValue(body);
    return url;
}

TicketOutcome openSupportEmail(const std::string& mailtoURL, std::string_view lang,
                               kv::logging::Logger& logger,
                               const kv::services::SupportServices& services) {
    TicketOutcome outcome;
    const TicketRecipient recipient = mailtoRecipient(mailtoURL);
    if (recipient.parseError) {
        // `kind` is still NoAddress, its default, in this return and the next.
        logger.Error("email_parse_error", &*recipient.parseError, {{"url", mailtoURL}});
        return outcome;
    }
    if (recipient.address.empty()) {
        logger.Error("email_no_address", nullptr, {{"url", mailtoURL}});
        return outcome;
    }
    outcome.recipient = recipient.address;
    auto [device, deviceStatus] = services.deviceInfo();
    // The subject needs some name, so it says "Unknown"; the outcome keeps an empty one, from
    // which reportFileName makes "support-report.txt".
    const std::string hostname = deviceStatus ? device.Hostname : "Unknown";
    outcome.hostname = deviceStatus ? device.Hostname : "";
    outcome.report = generateSupportEmailBody(lang, services);
    const std::string url = buildSupportMailto(recipient.address, hostname, outcome.report);
    // The length counts escaped bytes: a CR LF in the report takes six characters, "%0D%0A". An
    // address of exactly the limit still goes to the handler.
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

}  // namespace kv::support_card
