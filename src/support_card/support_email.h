#pragma once
// The support e-mail: from the configured ticket address to a started mail program
// whose new message carries a subject naming the computer and the diagnostic report as
// its body.

#include <optional>
#include <string>
#include <string_view>

#include "common/error.h"
#include "logging/logger.h"
#include "support_card/report.h"
#include "support_card/ticket_notice.h"

namespace kv::support_card {

// The subject, filled with the host name; Czech in every interface language.
inline constexpr std::string_view kSupportSubject = "Po\u017Eadavek na technickou podporu <%s>";

// The recipient of a ticket address: "mailto:helpdesk@example.com?subject=x" gives
// "helpdesk@example.com", and "MAILTO:" is read the same. The recipient is decoded
// ("it%40desk" gives "it@desk"). Empty when the address names none; parseError is set
// when the address does not parse, or when the decoded recipient holds a carriage
// return, a line feed, another control character or a "?".
struct TicketRecipient {
    std::string address;
    std::optional<Error> parseError;
};
TicketRecipient mailtoRecipient(std::string_view mailtoURL);

// "mailto:<recipient>?subject=<subject>&body=<body>" with the subject and body escaped;
// the (decoded) recipient is escaped with escapeMailtoRecipient.
std::string buildSupportMailto(std::string_view recipient, std::string_view hostname,
                               std::string_view body);

// Prepares the report and starts the mail handler with the built address; blocks for
// the whole report. Every outcome is logged: "email_parse_error" or "email_no_address"
// (nothing is gathered or started), "email_too_long" when the address is longer than
// the handler takes (it is not started), "email_open_error" when the handler cannot be
// started or reports a failure, "email_opened" when it took the address. The outcome
// carries the report for the window to offer another way.
TicketOutcome openSupportEmail(const std::string& mailtoURL, std::string_view lang,
                               kv::logging::Logger& logger,
                               const kv::services::SupportServices& services);

}  // namespace kv::support_card
