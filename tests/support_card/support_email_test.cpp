// The support e-mail: the recipient read from the ticket address, the mailto: address
// built from it, and every outcome of opening it with its log record.

#include "support_card/support_email.h"

#include <limits>

#include <gtest/gtest.h>

#include "common/text.h"
#include "report_fixture.h"
#include "support/log_capture.h"
#include "support_card/url.h"

namespace kv::support_card {
namespace {

using kv::testing::LogCapture;
using testing::FakeNetwork;
using testing::Machine;

// The value of parameter `name` in the query of `url`, unescaped.
std::optional<std::string> queryValue(const std::string& url, const std::string& name) {
    // A URL that does not parse, a parameter that is absent and a value with a broken escape all
    // give nullopt, so a comparison with the expected text fails instead of reading something that
    // is not there.
    Result<URL> parsed = parseURL(url);
    if (!parsed) {
        return std::nullopt;
    }
    // The query is split while still escaped: a "&" inside the report is written as %26 and so
    // cannot cut the body short. Unescaping first would lose that distinction.
    for (std::string_view pair : splitAll(parsed->RawQuery, "&")) {
        // The "=" belongs to the prefix, so a name that is only the beginning of another does not
        // match. With a repeated name the first value is returned.
        if (pair.starts_with(name + "=")) {
            // The offset skips the name and its "=": for "body=A%20b" and the name "body",
            // substr(5) leaves "A%20b", which unescapes to "A b".
            return unescapePercent(pair.substr(name.size() + 1));
        }
    }
    return std::nullopt;
}

TEST(SupportEmail, RecipientOfTicketAddresses) {
    struct Case {
        std::string ticket, recipient;
        // False means that parseError must be set; the recipient must then be empty too, so no
        // half-read address is passed on.
        bool parses;
    } cases[] = {
        {"mailto:helpdesk@example.com", "helpdesk@example.com", true},
        {"MAILTO:Helpdesk@Example.com", "Helpdesk@Example.com", true},
        {"mailto:helpdesk@example.com?subject=Old&body=Old", "helpdesk@example.com", true},
        {"mailto:a@example.com,b@example.com", "a@example.com,b@example.com", true},
        {"mailto:/helpdesk@example.com", "/helpdesk@example.com", true},
        // Nothing after the scheme but a fragment: the text up to "?" is taken.
        {"mailto:#desk", "#desk", true},
        {"mailto:", "", true},
        {"MAILTO:", "", true},
        {"mailto:?subject=Help", "", true},
        {"mailto:help\tdesk@example.com", "", false},
        {"mailto:helpdesk@example.com#%zz", "", false},
        // The recipient is decoded, then checked: no line break (a header of its own),
        // no other control character, no "?" (a query of its own).
        {"mailto:it%40desk@example.com", "it@desk@example.com", true},
        {"mailto:podpora@p%C5%99%C3%ADklad.cz", "podpora@p\u0159\u00EDklad.cz", true},
        {"mailto:helpdesk@example.com%0D%0ABcc:%20all@example.com", "", false},
        {"mailto:helpdesk@example.com%0Abcc:all@example.com", "", false},
        {"mailto:helpdesk@example.com%3Fbcc%3Dall@example.com", "", false},
        {"mailto:helpdesk%00@example.com", "", false},
        {"mailto:helpdesk%zz@example.com", "", false},
        {"MAILTO:/help%3Fdesk@example.com", "", false},
    };
    for (const Case& c : cases) {
        TicketRecipient r = mailtoRecipient(c.ticket);
        EXPECT_EQ(r.address, c.recipient) << c.ticket;
        EXPECT_EQ(!r.parseError.has_value(), c.parses) << c.ticket;
    }
}

// The "ž" of the subject is two bytes in UTF-8 and becomes %C5%BE. In the body "A b\r\n<+>~" the
// blank becomes %20 and not "+", because a mailto query takes "+" literally; the line break
// becomes %0D%0A, a real "+" becomes %2B, and "~" is unreserved and stays.
TEST(SupportEmail, AddressCarriesTheEscapedSubjectAndBody) {
    EXPECT_EQ(buildSupportMailto("helpdesk@example.com", "PC-0142", "A b\r\n<+>~"),
              "mailto:helpdesk@example.com"
              "?subject=Po%C5%BEadavek%20na%20technickou%20podporu%20%3CPC-0142%3E"
              "&body=A%20b%0D%0A%3C%2B%3E~");
    // A recipient with blanks reaches the handler escaped, so the address stays one word.
    // A recipient read from a fragment keeps the subject and body in the query.
    EXPECT_TRUE(buildSupportMailto("#desk", "PC", "").starts_with("mailto:%23desk?subject="));
    // The comma stays as it is because it separates two recipients; only the blank after it is
    // escaped.
    EXPECT_TRUE(buildSupportMailto("a@x.com, b@x.com", "PC", "")
                    .starts_with("mailto:a@x.com,%20b@x.com?subject=Po%C5%BEadavek%20"));
    // The decoded recipient is escaped again: a "%" of the address stays a "%".
    EXPECT_TRUE(buildSupportMailto("100%@x.com", "PC", "").starts_with("mailto:100%25@x.com?"));
}

// A ticket address built to add a header or a second query opens nothing: the failure
// is logged and no mail program starts.
TEST(SupportEmail, InjectedRecipientOpensNothing) {
    // Escaped, both addresses are well-formed. The danger shows only after decoding: %0D%0A turns
    // into a line break and %3F into "?", which is why the check has to follow the decoding.
    for (const char* ticket : {"mailto:it@example.com%0D%0ABcc:all@example.com",
                               "mailto:it@example.com%3Fattach=C:/secret.txt"}) {
        Machine m;
        LogCapture log;
        openSupportEmail(ticket, "en", log.logger(), m.services());
        EXPECT_TRUE(m.handler->urls().empty()) << ticket;
        auto errors = log.records("email_parse_error");
        // ASSERT and not EXPECT, because the next line indexes the first record and must not run
        // on an empty list.
        ASSERT_EQ(errors.size(), 1u) << ticket;
        // The log keeps the ticket address as it was written, escapes included, not the decoded
        // recipient.
        EXPECT_EQ(errors[0]["url"], ticket);
    }
}

TEST(SupportEmail, OpenedWithTheReportAsBody) {
    Machine m;
    LogCapture log;
    // Set by m.services(&network), which runs before openSupportEmail is entered; the test counts
    // the network calls through it afterwards.
    std::shared_ptr<FakeNetwork> network;
    openSupportEmail("mailto:helpdesk@example.com", "cs", log.logger(), m.services(&network));

    const std::vector<std::string> urls = m.handler->urls();
    ASSERT_EQ(urls.size(), 1u);
    const std::string& url = urls[0];
    EXPECT_TRUE(url.starts_with("mailto:helpdesk@example.com?subject=")) << url;
    EXPECT_EQ(queryValue(url, "subject"), "Po\u017Eadavek na technickou podporu <PC-0142>");
    // The expected body is generated with "en" although the call above passes "cs": the language
    // argument does not change the body of the e-mail. The report in the returned outcome does
    // follow it, see OutcomeCarriesTheReportWhenNoMailProgramTookIt.
    EXPECT_EQ(queryValue(url, "body"),
              generateSupportEmailBody("en", m.services(), kOsVersionCaption));
    // None of these may appear unescaped: a blank, quote or line break would break up the address
    // on a command line, and some mail programs could read a "+" as a blank.
    EXPECT_EQ(url.find_first_of(" \r\n\"<>+"), std::string::npos) << url;

    auto opened = log.records("email_opened");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0]["level"], "info");
    // The log records the complete address that was handed over, not the shorter one from the
    // ticket.
    EXPECT_EQ(opened[0]["url"], url);
    EXPECT_EQ(opened[0]["hostname"], "PC-0142");
    EXPECT_EQ(network->calls("PingOnce"), 5) << "three targets, the gateway, the controller";
}

// Only the recipient is taken from the ticket; its whole query is dropped, so a "cc" goes along
// with the old subject and body. The second ticket also shows that the new address has a
// lower-case scheme.
TEST(SupportEmail, TicketAddressOwnSubjectAndBodyAreReplaced) {
    for (const char* ticket : {"mailto:helpdesk@example.com?subject=Old&body=Old%20text",
                               "MAILTO:helpdesk@example.com?body=Old&cc=boss@example.com"}) {
        Machine m;
        LogCapture log;
        openSupportEmail(ticket, "en", log.logger(), m.services());
        ASSERT_EQ(m.handler->urls().size(), 1u) << ticket;
        const std::string url = m.handler->urls()[0];
        EXPECT_TRUE(url.starts_with("mailto:helpdesk@example.com?subject=Po%C5%BEadavek")) << url;
        EXPECT_EQ(url.find("Old"), std::string::npos) << url;
        EXPECT_EQ(url.find("cc="), std::string::npos) << url;
        // The first and the last "subject=" are at the same position, so there is exactly one.
        // That one exists at all is settled by the starts_with check above.
        EXPECT_EQ(url.find("subject="), url.rfind("subject=")) << url;
    }
}

TEST(SupportEmail, UnknownHostNameWhenDeviceFactsFail) {
    Machine m;
    // Failing device facts must not stop the e-mail: the host name falls back to "Unknown", in the
    // subject and in the log record alike.
    m.deviceFails = true;
    LogCapture log;
    openSupportEmail("mailto:helpdesk@example.com", "en", log.logger(), m.services());
    ASSERT_EQ(m.handler->urls().size(), 1u);
    EXPECT_EQ(queryValue(m.handler->urls()[0], "subject"),
              "Po\u017Eadavek na technickou podporu <Unknown>");
    auto opened = log.records("email_opened");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0]["hostname"], "Unknown");
}

TEST(SupportEmail, TicketWithoutRecipientOrNotParsingOpensNothing) {
    // The control character row is split into two literals because a \x escape takes in all hex
    // digits that follow it: "\x01desk" would swallow the "d" and "e" of "desk".
    struct Case {
        std::string ticket, event;
        // A ticket without a recipient is logged without an "error" field, since nothing failed to
        // parse; a parse failure has to carry its reason.
        bool hasError;
    } cases[] = {
        {"mailto:", "email_no_address", false},
        {"MAILTO:?subject=Help", "email_no_address", false},
        {"mailto:help\x01"
         "desk@example.com",
         "email_parse_error", true},
        {"mailto:helpdesk@example.com#%G1", "email_parse_error", true},
    };
    for (const Case& c : cases) {
        Machine m;
        LogCapture log;
        std::shared_ptr<FakeNetwork> network;
        openSupportEmail(c.ticket, "en", log.logger(), m.services(&network));
        EXPECT_TRUE(m.handler->urls().empty()) << c.ticket;
        // Zero pings prove the order of steps: the recipient is checked before the report is
        // gathered, so a useless ticket does not cost the user the wait for the network checks.
        EXPECT_EQ(network->calls("PingOnce"), 0) << c.ticket << ": no report gathered";
        auto records = log.records(c.event);
        ASSERT_EQ(records.size(), 1u) << c.ticket;
        EXPECT_EQ(records[0]["level"], "error");
        EXPECT_EQ(records[0]["url"], c.ticket);
        EXPECT_EQ(records[0].contains("error"), c.hasError) << c.ticket;
        EXPECT_TRUE(log.records("email_opened").empty());
    }
}

TEST(SupportEmail, HandlerThatCannotStartIsLogged) {
    Machine m;
    // The fake handler still records the address it was asked to open and then reports this error,
    // so the test sees both the attempt and its failure.
    m.handler->failWith("start \"xdg-open\": executable file not found in $PATH");
    LogCapture log;
    openSupportEmail("mailto:helpdesk@example.com", "en", log.logger(), m.services());
    // Exactly one address means that a failed start is not tried again.
    ASSERT_EQ(m.handler->urls().size(), 1u);
    auto records = log.records("email_open_error");
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]["level"], "error");
    EXPECT_EQ(records[0]["url"], m.handler->urls()[0]);
    EXPECT_EQ(records[0]["error"], "start \"xdg-open\": executable file not found in $PATH");
    EXPECT_TRUE(log.records("email_opened").empty());
}

// What the window gets back to offer the report another way: the report, the recipient
// and the host name, and why no mail program took it. An address of exactly the
// handler's limit is handed over; one byte more is not.
TEST(SupportEmail, OutcomeCarriesTheReportWhenNoMailProgramTookIt) {
    // The limit applies to the finished address, whose length depends on the generated report, so
    // it is measured in a first run instead of being written down as a number.
    std::size_t urlLength = 0;
    {
        Machine m;
        LogCapture log;
        // This run passes "en" and a plain ticket, the cases below "cs" and a ticket with a query.
        // The measured length fits them only because neither the language nor the ticket's query
        // reaches the address. If that changes, the two cases at the limit break.
        openSupportEmail("mailto:helpdesk@example.com", "en", log.logger(), m.services());
        ASSERT_EQ(m.handler->urls().size(), 1u);
        urlLength = m.handler->urls()[0].size();
    }
    using Kind = TicketOutcome::Kind;
    struct Case {
        std::string what;
        // Empty when the handler starts without error; the text is also the cause expected in the
        // outcome.
        std::string failure;  // the handler's start error
        std::size_t limit;
        Kind kind;
        // How many addresses the handler receives: 1 even when it fails, 0 when the address is too
        // long, because the length is checked before the handler is called.
        std::size_t starts;
        std::string event;
    } cases[] = {
        {"taken", "", std::numeric_limits<std::size_t>::max(), Kind::Opened, 1, "email_opened"},
        {"exactly the limit", "", urlLength, Kind::Opened, 1, "email_opened"},
        {"one byte over the limit", "", urlLength - 1, Kind::TooLong, 0, "email_too_long"},
        {"handler failed", "xdg-open ended with status 3", urlLength, Kind::HandlerFailed, 1,
         "email_open_error"},
    };
    for (const Case& c : cases) {
        Machine m;
        m.handler->failWith(c.failure);
        LogCapture log;
        kv::services::SupportServices services = m.services();
        // The limit is part of the services, so a test can move it to the exact length of the
        // address.
        services.mailHandlerUrlLimit = c.limit;
        const TicketOutcome outcome =
            openSupportEmail("mailto:helpdesk@example.com?subject=x", "cs", log.logger(), services);
        EXPECT_EQ(outcome.kind, c.kind) << c.what;
        EXPECT_EQ(m.handler->urls().size(), c.starts) << c.what;
        ASSERT_EQ(log.records(c.event).size(), 1u) << c.what;
        EXPECT_EQ(outcome.recipient, "helpdesk@example.com") << c.what;
        EXPECT_EQ(outcome.hostname, "PC-0142") << c.what;
        // The report is in the language of the call and is filled in for an opened e-mail too, so
        // the caller need not gather it again whatever the kind.
        EXPECT_EQ(outcome.report, generateSupportEmailBody("cs", m.services())) << c.what;
        // Only the handler's own error counts as a cause: for an address that is too long it stays
        // empty, and the two lengths explain the outcome instead.
        EXPECT_EQ(outcome.cause, c.failure) << c.what;
        if (c.kind == Kind::TooLong) {
            EXPECT_EQ(outcome.urlLength, urlLength);
            EXPECT_EQ(outcome.urlLimit, urlLength - 1);
            const auto record = log.records("email_too_long")[0];
            EXPECT_EQ(record["level"], "error");
            // The log field holds the number as text, hence the conversion before comparing.
            EXPECT_EQ(record["length"], std::to_string(urlLength));
        }
    }
}

// Without a recipient there is neither a report nor an address to send it to, so ticketNotice
// returns nothing and the window has no notice to show.
TEST(SupportEmail, NoOutcomeToOfferWhenNothingWasGathered) {
    Machine m;
    LogCapture log;
    const TicketOutcome outcome = openSupportEmail("mailto:", "en", log.logger(), m.services());
    EXPECT_EQ(outcome.kind, TicketOutcome::Kind::NoAddress);
    EXPECT_TRUE(outcome.report.empty());
    EXPECT_FALSE(ticketNotice(outcome, "en").has_value());
}

}  // namespace
}  // namespace kv::support_card
