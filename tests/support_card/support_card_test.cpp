// What the support card shows for a configuration, in English and Czech.

#include "support_card/support_card.h"

#include <gtest/gtest.h>

namespace kv::support_card {
namespace {

using Kind = CardLink::Kind;

// Fills in each kind of entry, with two phones and two extra links, so that order and count can be
// checked. The card is expected to hold four links: ticket, self-service, then the extra links in
// their configured order.
kv::config::SupportConfig exampleSupport() {
    kv::config::SupportConfig s;
    s.ProviderName = "Example IT Services";
    s.Phones = {"+420 555 010 200", "+420 555 010 201"};
    s.TicketURL = "mailto:helpdesk@example.com";
    s.SelfServiceURL = "https://support.example.com/#/portal";
    s.ExtraLinks = {{"Service status", "https://status.example.com"},
                    {"Knowledge base", "https://support.example.com/kb"}};
    return s;
}

// Only the captions built into the program change with the language. Addresses, phone numbers and
// the labels of extra links come from the configuration and must be the same in both.
TEST(SupportCard, ContentInBothLanguages) {
    struct Case {
        std::string lang, provider, phone, ticket, selfService;
    } cases[] = {
        {"en", "Provider: Example IT Services", "Phone: +420 555 010 200", "Create ticket",
         "Self-service portal"},
        {"cs", "Poskytovatel: Example IT Services", "Telefon: +420 555 010 200",
         "Zalo\u017Eit tiket", "Samoobslu\u017En\u00FD port\u00E1l"},
    };
    for (const Case& c : cases) {
        SupportCardContent content = supportCardContent(exampleSupport(), c.lang);
        EXPECT_EQ(content.provider, c.provider);
        // Stops the test on a wrong count, because the indexed reads that follow would otherwise
        // go past the end of the list.
        ASSERT_EQ(content.phones.size(), 2u);
        EXPECT_EQ(content.phones[0], c.phone);
        // The first phone already pins the translated caption, so the last three digits are enough
        // to show that the second number is there and in its place.
        EXPECT_EQ(content.phones[1].substr(content.phones[1].size() - 3), "201");
        ASSERT_EQ(content.links.size(), 4u) << c.lang;
        EXPECT_EQ(content.links[0].kind, Kind::EmailButton);
        EXPECT_EQ(content.links[0].text, c.ticket);
        EXPECT_EQ(content.links[0].address, "mailto:helpdesk@example.com");
        EXPECT_EQ(content.links[1].kind, Kind::Hyperlink);
        EXPECT_EQ(content.links[1].text, c.selfService);
        EXPECT_EQ(content.links[1].address, "https://support.example.com/#/portal");
        EXPECT_EQ(content.links[2].text, "Service status") << "labels are not translated";
        EXPECT_EQ(content.links[3].text, "Knowledge base");
        for (const CardLink& link : content.links) {
            EXPECT_TRUE(link.opens) << link.address;
        }
    }
}

// The mailto: scheme is recognised in upper, lower or mixed case and gives a button, even with no
// recipient. A leading space is not trimmed, so that address becomes a link that does not open, as
// does a web address with a space in its host.
TEST(SupportCard, TicketAddressChoosesButtonOrLink) {
    struct Case {
        std::string ticket;
        std::size_t links;  // 0: no ticket entry at all
        Kind kind;
        bool opens;
    } cases[] = {
        {"MAILTO:helpdesk@example.com", 1, Kind::EmailButton, true},
        {"MailTo:helpdesk@example.com", 1, Kind::EmailButton, true},
        {"mailto:", 1, Kind::EmailButton, true},
        {"https://tickets.example.com/new", 1, Kind::Hyperlink, true},
        {"https://tickets example.com/new", 1, Kind::Hyperlink, false},
        {" mailto:helpdesk@example.com", 1, Kind::Hyperlink, false},
        {"", 0, Kind::Hyperlink, false},
    };
    for (const Case& c : cases) {
        kv::config::SupportConfig s;
        s.TicketURL = c.ticket;
        SupportCardContent content = supportCardContent(s, "en");
        ASSERT_EQ(content.links.size(), c.links) << c.ticket;
        // Without a ticket address the list is empty, so the checks on its first entry must be
        // skipped.
        if (c.links == 0) {
            continue;
        }
        EXPECT_EQ(content.links[0].kind, c.kind) << c.ticket;
        EXPECT_EQ(content.links[0].text, "Create ticket") << c.ticket;
        EXPECT_EQ(content.links[0].opens, c.opens) << c.ticket;
    }
}

// Calling without a state must give the plain card with no phones or links, but the provider
// caption remains, including its trailing space.
TEST(SupportCard, EmptyConfigurationShowsOnlyTheProviderCaption) {
    SupportCardContent content = supportCardContent({}, "en");
    EXPECT_EQ(content.provider, "Provider: ");
    EXPECT_TRUE(content.phones.empty());
    EXPECT_TRUE(content.links.empty());
}

// A port that is not a number and a broken percent escape both make an address unusable. The
// entries stay in the list so the mistake is visible, and the valid link after them still opens.
TEST(SupportCard, LinkThatDoesNotParseIsShownButDoesNotOpen) {
    kv::config::SupportConfig s;
    s.SelfServiceURL = "https://portal.example.com:port/";
    s.ExtraLinks = {{"Broken", "https://example.com/%zz"}, {"Fine", "https://example.com/"}};
    SupportCardContent content = supportCardContent(s, "en");
    ASSERT_EQ(content.links.size(), 3u);
    EXPECT_FALSE(content.links[0].opens);
    EXPECT_EQ(content.links[1].text, "Broken");
    EXPECT_FALSE(content.links[1].opens);
    EXPECT_TRUE(content.links[2].opens);
}

// Links the shell would run (file:, UNC paths) are shown as text naming their key; web
// links open as their parsed address.
TEST(SupportCard, OnlyWebLinksOpenOthersAreTextWithTheirKey) {
    kv::config::SupportConfig s;
    s.TicketURL = "file://fileserver/share/ticket.exe";
    s.SelfServiceURL = "\\\\fileserver\\share\\setup.exe";
    // The third value is the link's configuration key, which the card reports with its section, as
    // in "[support.links] tool". The mail entry is refused here although the same scheme is
    // accepted for the ticket address.
    s.ExtraLinks = {{"Tool", "file:///C:/Windows/System32/cmd.exe", "tool"},
                    {"Wiki", "HTTPS://wiki.example.com/a b", "wiki"},
                    {"Mail", "mailto:it@example.com", "mail"}};
    SupportCardContent content = supportCardContent(s, "en");
    const struct {
        bool opens;
        std::string address;
        std::string key;
    } want[] = {
        {false, "file://fileserver/share/ticket.exe", "[support] ticket_url"},
        {false, "\\\\fileserver\\share\\setup.exe", "[support] self_service_url"},
        {false, "file:///C:/Windows/System32/cmd.exe", "[support.links] tool"},
        {true, "https://wiki.example.com/a%20b", "[support.links] wiki"},
        {false, "mailto:it@example.com", "[support.links] mail"},
    };
    ASSERT_EQ(content.links.size(), std::size(want));
    for (std::size_t i = 0; i < std::size(want); ++i) {
        const CardLink& link = content.links[i];
        EXPECT_EQ(link.kind, Kind::Hyperlink) << i;
        EXPECT_EQ(link.opens, want[i].opens) << link.address;
        EXPECT_EQ(link.address, want[i].address);
        EXPECT_EQ(link.key, want[i].key);
        // The refusal text and the opens flag must agree: a reason is present exactly when the
        // link does not open.
        EXPECT_EQ(link.refusal.empty(), want[i].opens) << link.refusal;
    }
}

// The notice replaces the provider line only when there is no name to show. With a name, both
// appear; with a normally loaded configuration, an empty name keeps its bare caption and there is
// no notice.
TEST(SupportCard, NoticeInPlaceOfAnEmptyProvider) {
    using kv::config::ConfigState;
    kv::config::SupportConfig named;
    named.ProviderName = "Example IT";
    const struct {
        ConfigState state;
        std::string lang;
        bool namedProvider;
        std::string provider;
        std::string notice;
    } cases[] = {
        {ConfigState::Loaded, "en", false, "Provider: ", ""},
        {ConfigState::NotLoaded, "en", false, "",
         "The configuration file could not be read; the built-in settings are used."},
        {ConfigState::NotLoaded, "cs", false, "",
         "Konfigura\u010Dn\u00ED soubor se nepoda\u0159ilo na\u010D\u00EDst; "
         "pou\u017E\u00EDv\u00E1 "
         "se v\u00FDchoz\u00ED nastaven\u00ED."},
        {ConfigState::ValuesReplaced, "en", true, "Provider: Example IT",
         "Some configuration values are not allowed and were replaced; the log names them."},
        {ConfigState::ValuesReplaced, "cs", false, "",
         "N\u011Bkter\u00E9 hodnoty konfigurace nejsou povolen\u00E9 a byly nahrazeny; "
         "protokol je uv\u00E1d\u00ED."},
    };
    for (const auto& c : cases) {
        SupportCardContent content = supportCardContent(
            c.namedProvider ? named : kv::config::SupportConfig{}, c.lang, c.state);
        EXPECT_EQ(content.provider, c.provider) << c.lang;
        EXPECT_EQ(content.notice, c.notice) << c.lang;
        // The notice is also available without building a card, and both ways must give the same
        // text.
        EXPECT_EQ(configNotice(c.state, c.lang), c.notice);
    }
}

}  // namespace
}  // namespace kv::support_card
