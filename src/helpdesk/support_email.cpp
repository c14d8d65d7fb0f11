#include "helpdesk/support_email.h"

#include "helpdesk/url.h"
#include "ui/format_text.h"

namespace kv::helpdesk {

TicketRecipient mailtoRecipient(std::string_view mailtoURL) {
    Result<URL> url = parseURL(mailtoURL);
    if (!url) {
        return {{}, url.error()};
    }
    std::string recipient = !url->Opaque.empty() ? url->Opaque : url->Path;
    if (recipient.empty() && isMailto(mailtoURL)) {
        std::string_view rest = mailtoURL;
        if (rest.starts_with("mailto:")) {
            rest.remove_prefix(7);
        }
        if (rest.starts_with("MAILTO:")) {
            rest.remove_prefix(7);
        }
        recipient = std::string(rest.substr(0, rest.find('?')));
    }
    return {recipient, std::nullopt};
}

std::string buildSupportMailto(std::string_view recipient, std::string_view hostname,
                               std::string_view body) {
    const std::string subject = kv::ui::fillFormat(kSupportSubject, {hostname});
    std::string url = "mailto:";
    url += escapeMailtoRecipient(recipient);
    url += "?subject=";
    url += escapeQueryValue(subject);
    url += "&body=";
    url += escapeQueryValue(body);
    return url;
}

void openSupportEmail(const std::string& mailtoURL, std::string_view lang,
                      kv::logging::Logger& logger, const SupportServices& services) {
    const TicketRecipient recipient = mailtoRecipient(mailtoURL);
    if (recipient.parseError) {
        logger.Error("email_parse_error", &*recipient.parseError, {{"url", mailtoURL}});
        return;
    }
    if (recipient.address.empty()) {
        logger.Error("email_no_address", nullptr, {{"url", mailtoURL}});
        return;
    }
    auto [device, deviceStatus] = services.deviceInfo();
    const std::string hostname = deviceStatus ? device.Hostname : "Unknown";
    const std::string body = generateSupportEmailBody(lang, services);
    const std::string url = buildSupportMailto(recipient.address, hostname, body);
    if (Status started = services.startMailHandler(url); !started) {
        logger.Error("email_open_error", &started.error(), {{"url", url}});
        return;
    }
    logger.Info("email_opened", {{"url", url}, {"hostname", hostname}});
}

}  // namespace kv::helpdesk
