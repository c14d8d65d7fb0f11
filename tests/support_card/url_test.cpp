// Link addresses: what parses and into which parts, what does not, and the escapes of
// the support e-mail's address.

#include "support_card/url.h"

#include <gtest/gtest.h>

#include "platform/windows_command_line.h"

namespace kv::support_card {
namespace {

TEST(ParseURL, PartsOfAddressesThatParse) {
    struct Case {
        std::string raw;
        std::string scheme, opaque, host, path, query, fragment;
        // Absent and empty are different values here; the default lets the rows without user
        // information leave it out.
        std::optional<std::string> user = std::nullopt;
    } cases[] = {
        {"mailto:helpdesk@example.com", "mailto", "helpdesk@example.com", "", "", "", ""},
        {"MAILTO:Helpdesk@Example.com?subject=Hi", "mailto", "Helpdesk@Example.com", "", "",
         "subject=Hi", ""},
        {"mailto:a@x.com?subject=Old&body=Old#top", "mailto", "a@x.com", "", "",
         "subject=Old&body=Old", "top"},
        {"mailto:", "mailto", "", "", "", "", ""},
        {"mailto:?subject=x", "mailto", "", "", "", "subject=x", ""},
        {"mailto:/a@x.com", "mailto", "", "", "/a@x.com", "", ""},
        {"https://support.example.com/#/portal", "https", "", "support.example.com", "/", "",
         "/portal"},
        {"https://user:pw@status.example.com:8443/a%20b?q=1", "https", "",
         "status.example.com:8443", "/a b", "q=1", "", "user:pw"},
        {"http://[fe80::1]:80/x", "http", "", "[fe80::1]:80", "/x", "", ""},
        {"file:///C:/Manuals/vpn.pdf", "file", "", "", "/C:/Manuals/vpn.pdf", "", ""},
        {"support.example.com/kb", "", "", "", "support.example.com/kb", "", ""},
        {"", "", "", "", "", "", ""},
        // A colon after the first segment of a relative address is a plain character.
        {"kb/1:2", "", "", "", "kb/1:2", "", ""},
        // Escapes in the opaque part and the query are kept as written, not checked.
        {"mailto:a%zz@x.com?subject=%zz", "mailto", "a%zz@x.com", "", "", "subject=%zz", ""},
    };
    for (const Case& c : cases) {
        Result<URL> url = parseURL(c.raw);
        ASSERT_TRUE(url.ok()) << c.raw << ": " << url.error().text();
        // The scheme comes back in lower case, so "MAILTO" equals "mailto"; the recipient and the
        // host keep their letter case.
        EXPECT_EQ(url->Scheme, c.scheme) << c.raw;
        EXPECT_EQ(url->Opaque, c.opaque) << c.raw;
        EXPECT_EQ(url->Host, c.host) << c.raw;
        // The path is decoded ("/a%20b" gives "/a b"), while the query next to it stays as
        // written.
        EXPECT_EQ(url->Path, c.path) << c.raw;
        EXPECT_EQ(url->RawQuery, c.query) << c.raw;
        EXPECT_EQ(url->Fragment, c.fragment) << c.raw;
        EXPECT_EQ(url->User, c.user) << c.raw;
    }
}

// The control character check covers the whole address, and the fragment's escapes are checked
// even after an opaque part, whose own escapes are not. "1a:b/c" has no scheme because a scheme
// cannot start with a digit, so it is read as a relative address, where a colon in the first
// segment is an error. In a host even the valid escape %41 is refused.
TEST(ParseURL, AddressesThatDoNotParse) {
    struct Case {
        std::string raw, error;
    } cases[] = {
        {"mailto:help\tdesk@example.com", "invalid control character in URL"},
        {std::string("https://example.com/\x7f"), "invalid control character in URL"},
        {"https://example.com/\nx", "invalid control character in URL"},
        {":helpdesk@example.com", "missing protocol scheme"},
        {"https://example.com/100%", "invalid URL escape \"%\""},
        {"https://example.com/%zz", "invalid URL escape \"%zz\""},
        {"mailto:a@x.com#%4", "invalid URL escape \"%4\""},
        {"https://exa mple.com/", "invalid character \" \" in host name"},
        {"https://example.com:https/", "invalid port \":https\" after host"},
        {"http://[fe80::1/x", "missing ']' in host"},
        {"http://[fe80::1]x/", "invalid port \"x\" after host"},
        {"https://ex%41mple.com/", "invalid URL escape \"%41\""},
        {"https://us er@example.com/", "invalid userinfo"},
        {"1a:b/c", "first path segment in URL cannot contain colon"},
    };
    for (const Case& c : cases) {
        Result<URL> url = parseURL(c.raw);
        ASSERT_FALSE(url.ok()) << c.raw;
        // The whole message is compared, including the quoted piece of the address, so a change of
        // wording has to be made here too.
        EXPECT_EQ(url.error().text(), c.error) << c.raw;
    }
}

TEST(MailtoEscapes, QueryValuesKeepOnlyUnreservedCharacters) {
    // "&", "=", "#" and "%" have a meaning in an address and would end or split the value; "+" is
    // escaped so that no reader takes it for a blank. Characters outside ASCII are escaped byte by
    // byte, so "ž" gives two escapes.
    const std::pair<std::string, std::string> cases[] = {
        {"Az09-_.~", "Az09-_.~"},
        {"a b", "a%20b"},
        {"line\r\nnext", "line%0D%0Anext"},
        {"<PC-01>", "%3CPC-01%3E"},
        {"Po\u017Eadavek", "Po%C5%BEadavek"},
        {"1+1=2 & ?#%", "1%2B1%3D2%20%26%20%3F%23%25"},
        {"", ""},
    };
    for (const auto& [text, escaped] : cases) {
        EXPECT_EQ(escapeQueryValue(text), escaped) << text;
        // The way back has to give the same text, since this is what the mail program does before
        // it shows the subject and the body.
        EXPECT_EQ(unescapePercent(escaped), text) << escaped;
    }
}

TEST(MailtoEscapes, RecipientKeepsAddressCharactersAndEscapesTheRest) {
    // Unlike a query value, the recipient keeps "@", "," and "+": they belong to addresses and to
    // lists of them.
    const std::pair<std::string, std::string> cases[] = {
        {"helpdesk@example.com", "helpdesk@example.com"},
        {"first.last+it@example.com,second@example.com",
         "first.last+it@example.com,second@example.com"},
        {" helpdesk@example.com", "%20helpdesk@example.com"},
        {"a@x.com, b@x.com", "a@x.com,%20b@x.com"},
        {"\"IT desk\"@example.com", "%22IT%20desk%22@example.com"},
        {"<it@example.com>", "%3Cit@example.com%3E"},
        {"podpora@p\u0159\u00EDklad.cz", "podpora@p%C5%99%C3%ADklad.cz"},
        // The recipient comes decoded: a "%" is a character of the address.
        {"it%40desk@example.com", "it%2540desk@example.com"},
        {"100%@example.com", "100%25@example.com"},
        {"a\\b|c^d`e{f}@x", "a%5Cb%7Cc%5Ed%60e%7Bf%7D@x"},
        // What would end the recipient and start the query or a fragment.
        {"#desk", "%23desk"},
        {"help?desk@x", "help%3Fdesk@x"},
    };
    for (const auto& [address, escaped] : cases) {
        EXPECT_EQ(escapeMailtoRecipient(address), escaped) << address;
    }
}

// Only web addresses open from the support card; on Windows the shell runs file: and
// UNC paths (\\host\share\setup.exe) it is handed. What opens is the address as read.
TEST(LinkTargetTest, OnlyHttpAndHttpsOpenAsTheParsedAddress) {
    const struct {
        std::string raw;
        // The same mailto: address is refused or opened depending on this flag alone; the caller
        // decides whether e-mail links are allowed.
        bool allowMailto;
        bool opens;
        std::string address;  // when it opens; else the start of the refusal
    } cases[] = {
        {"https://support.example.com/kb", false, true, "https://support.example.com/kb"},
        {"http://status.example.com", false, true, "http://status.example.com"},
        {"HTTPS://Status.Example.com/A?b=1#c", false, true, "https://Status.Example.com/A?b=1#c"},
        {"https://desk.example/a b/\"q\"?x=<1>", false, true,
         "https://desk.example/a%20b/%22q%22?x=%3C1%3E"},
        {"https://user@desk.example:8443/p%2Fq", false, true, "https://user@desk.example:8443/p/q"},
        {"https://support.example.com/#/portal", false, true,
         "https://support.example.com/#/portal"},
        {"file:///C:/Windows/System32/calc.exe", false, false, "the scheme \"file\" is not"},
        {"file://host/share/setup.exe", false, false, "the scheme \"file\" is not"},
        {"\\\\host\\share\\setup.exe", false, false, "the address has no scheme"},
        {"//host/share/setup.exe", false, false, "the address has no scheme"},
        {"C:\\Tools\\setup.exe", false, false, "the scheme \"c\" is not"},
        {"setup.exe", false, false, "the address has no scheme"},
        {"javascript:alert(1)", false, false, "the scheme \"javascript\" is not"},
        {"ms-settings:network", false, false, "the scheme \"ms-settings\" is not"},
        {"smb://host/share", false, false, "the scheme \"smb\" is not"},
        {"https:///no-host", false, false, "the address names no host"},
        {"https:opaque", false, false, "the address names no host"},
        {"https://example.com/%zz", false, false, "the address does not parse: "},
        {"mailto:helpdesk@example.com", false, false, "the scheme \"mailto\" is not"},
        {"mailto:helpdesk@example.com", true, true, "mailto:helpdesk@example.com"},
        {"", false, false, "the address has no scheme"},
    };
    // The address is rebuilt from its parsed parts, so it can differ from the input: "HTTPS"
    // becomes "https", a blank in the path %20, and "/p%2Fq" comes out as "/p/q" because the path
    // was decoded. A drive letter reads as a scheme: "C:\Tools\setup.exe" is refused for the
    // scheme "c".
    for (const auto& c : cases) {
        const LinkTarget target = linkTarget(c.raw, c.allowMailto);
        EXPECT_EQ(target.opens, c.opens) << c.raw;
        if (c.opens) {
            EXPECT_EQ(target.address, c.address) << c.raw;
            // Exactly one of address and refusal is filled, here and in the other branch, so a
            // refused link leaves no address that could be opened by mistake.
            EXPECT_TRUE(target.refusal.empty()) << c.raw;
            // What is opened reads back as itself.
            Result<URL> again = parseURL(target.address);
            ASSERT_TRUE(again.ok()) << target.address;
            // Parsing and writing the address again changes nothing, so a second pass cannot turn
            // an accepted address into a different one.
            EXPECT_EQ(urlText(*again), target.address);
        } else {
            EXPECT_TRUE(target.address.empty()) << c.raw;
            // rfind with position 0 can match only at the start, so this is a prefix test; the
            // rest of the refusal text is left open.
            EXPECT_EQ(target.refusal.rfind(c.address, 0), 0u) << c.raw << ": " << target.refusal;
        }
    }
}

TEST(MailtoEscapes, EscapedTextNeedsNoQuotingOnAWindowsCommandLine) {
    // rundll32 hands the rest of its command line to the URL handler as it stands, so
    // the address must reach it without the quotes a blank or a quote would bring.
    const std::string recipient = escapeMailtoRecipient("\"IT desk\" <it@example.com>, x@y.cz");
    const std::string value = escapeQueryValue("Hostname: PC 01\r\n\"quoted\"\ttab");
    for (const std::string& text : {recipient, value}) {
        // An argument that needs no quoting comes back unchanged, so equality shows that the
        // escaping left nothing to quote.
        EXPECT_EQ(kv::platform::quoteWindowsArg(text), text);
    }
}

TEST(MailtoEscapes, UnescapeRejectsBrokenEscapes) {
    // An escape needs two hex digits: "%" has none, "%4" and "a%2" have one, and "G" is not a hex
    // digit. One broken escape rejects the whole text, and no partly decoded result is returned.
    for (const char* broken : {"%", "%4", "%G0", "a%2"}) {
        EXPECT_FALSE(unescapePercent(broken).has_value()) << broken;
    }
    // Only percent escapes are decoded. A "+" stays a "+" and does not become a blank as it would
    // in form data, which matches the escaping of blanks as %20.
    EXPECT_EQ(unescapePercent("a+b%2B"), "a+b+");
}

TEST(MailtoEscapes, MailtoIsRecognisedInAnyLetterCase) {
    // The scheme and its colon are enough, so an address without a recipient counts as well;
    // whether there is one is checked later.
    for (const char* yes : {"mailto:a@x", "MAILTO:a@x", "MailTo:", "mailto:"}) {
        EXPECT_TRUE(isMailto(yes)) << yes;
    }
    // The match has to begin at the first character and include the colon: a leading blank, a
    // "mailto:" inside a path and a shorter scheme do not count.
    for (const char* no : {"mailto", " mailto:a@x", "https://x/mailto:", "mail:a@x"}) {
        EXPECT_FALSE(isMailto(no)) << no;
    }
}

}  // namespace
}  // namespace kv::support_card
