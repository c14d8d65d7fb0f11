/*
 * Checks what is read from nltest output: a host to contact, and the full name of a domain
 * controller. The two readers treat repeated lines differently, since the host reader lets a later
 * match replace an earlier one while the full-name reader stops at the first name that fits the
 * domain. When no full name is found there, a second rule can build one from the host and the
 * domain. The last test covers the error that wraps a failed nltest run.
 */
#include <string>

#include <gtest/gtest.h>

#include "fixture.h"
#include "netdiag/dc_rules.h"
#include "netdiag/line_scan.h"

namespace kv::netdiag {
namespace {

TEST(NltestHost, AddressWhenIPv4ElseName) {
    struct Case {
        const char* fixture;
        const char* host;  // nullptr: parse error
    };
    const Case cases[] = {
        {"nltest_full.txt", "10.0.0.5"},
        {"nltest_short_name_v6.txt", "DC01"},  // IPv6 address: the name instead
        {"nltest_address_only.txt", "10.0.0.5"},
    };
    for (const Case& c : cases) {
        Result<std::string> host = dcHostFromNltest(test::readFixture(c.fixture));
        // The assertion has to come before the dereference below, because a failed result holds no
        // value to read.
        ASSERT_TRUE(host.ok()) << c.fixture;
        EXPECT_EQ(*host, c.host) << c.fixture;
    }

    // With an IPv6 address and no DC line there is neither an IPv4 address nor a name to fall back
    // on, so this is an error and not an empty host.
    Result<std::string> v6only = dcHostFromNltest("      Address: \\\\fe80::5\n");
    ASSERT_FALSE(v6only.ok());
    EXPECT_EQ(v6only.error().text(), "could not parse domain controller from nltest output");

    // A later matching line replaces an earlier value.
    EXPECT_EQ(*dcHostFromNltest("DC: \\\\A\nAddress: \\\\10.0.0.1\nAddress: \\\\10.0.0.2\n"),
              "10.0.0.2");
    EXPECT_EQ(*dcHostFromNltest("DC: \\\\A\nDC: \\\\B\n"), "B");

    // The run of x has no newline and is too long for the line scanner. The valid DC line before
    // it does not save the result: later lines may still replace the host, so the scan has to
    // reach the end.
    std::string tooLong = "DC: \\\\A\n" + std::string(kMaxLineLength, 'x');
    Result<std::string> err = dcHostFromNltest(tooLong);
    ASSERT_FALSE(err.ok());
    EXPECT_TRUE(err.error().has(kLineTooLong));
}

TEST(NltestFQDN, FirstLineGivingAFullName) {
    struct Case {
        const char* what;
        std::string output;
        const char* domain;
        const char* fqdn;
    };
    // An empty name in a row still means success: output without a fitting name is not an error.
    // In the last row the first line does contain the domain, but as a separate word after the
    // short name dc1, so the search goes on to dc2.
    const std::vector<Case> cases = {
        {"DC line naming the domain", test::readFixture("nltest_full.txt"), "corp.example.com",
         "DC01.corp.example.com"},
        {"short DC name is ignored", test::readFixture("nltest_short_name_v6.txt"),
         "corp.example.com", ""},
        {"address only", test::readFixture("nltest_address_only.txt"), "corp.example.com", ""},
        {"DC Name line first", "DC Name: dc9.corp.example.com\nDC: \\\\dc1.corp.example.com\n",
         "corp.example.com", "dc9.corp.example.com"},
        {"domain match is case-sensitive", "DC: \\\\DC01.CORP.EXAMPLE.COM\n", "corp.example.com",
         ""},
        {"a line with Address: is not used", "DC: \\\\dc1.corp.example.com Address: \\\\10.0.0.1\n",
         "corp.example.com", ""},
        {"short name, then a full one",
         "DC: \\\\dc1 corp.example.com\nDC: \\\\dc2.corp.example.com\n", "corp.example.com",
         "dc2.corp.example.com"},
    };
    for (const Case& c : cases) {
        Result<std::string> fqdn = dcFQDNFromNltest(c.output, c.domain);
        ASSERT_TRUE(fqdn.ok()) << c.what;
        EXPECT_EQ(*fqdn, c.fqdn) << c.what;
    }

    std::string tooLong = "Dom Name: x\n" + std::string(kMaxLineLength, 'x');
    EXPECT_FALSE(dcFQDNFromNltest(tooLong, "corp.example.com").ok());
    // The first line already gives the name and ends the search, so the overlong line after it is
    // never reached. In the check above, no name is found before that line and the call fails.
    EXPECT_EQ(*dcFQDNFromNltest("DC Name: dc1.corp\n" + std::string(kMaxLineLength, 'x'), "corp"),
              "dc1.corp");
}

TEST(NltestFQDN, FallbackCompletesAShortHost) {
    struct Case {
        const char* host;
        const char* domain;
        const char* fqdn;
    };
    const Case cases[] = {
        {"DC01", "corp.example.com", "DC01.example.com"},  // first label dropped
        {"DC01", "corp.local", "DC01.local"},
        {"DC01", "corp", ""},
        {"dc01.other.net", "corp.example.com", "dc01.other.net"},
        {"dc01.other.net", "corp", "dc01.other.net"},
        {"10.0.0.5", "corp.example.com", ""},
        {"", "corp.example.com", ""},
        {"DC01", ".", "DC01."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fqdnFromHost(c.host, c.domain), c.fqdn) << c.host << " / " << c.domain;
    }
}

TEST(NltestFailure, WrapsTheRunnerErrorWithStandardError) {
    Error cause("exit status 1", "exit_status");
    Error err = nltestFailure(cause, "ERROR_NO_SUCH_DOMAIN");
    EXPECT_EQ(err.text(), "nltest failed: exit status 1 (stderr: ERROR_NO_SUCH_DOMAIN)");
    // The kind given to the inner error must still be found through the wrapper, so callers can
    // test for it without unwrapping.
    EXPECT_TRUE(err.has("exit_status"));
    ASSERT_NE(err.cause(), nullptr);
    EXPECT_EQ(err.cause()->text(), "exit status 1");

    // The percent sign would start a conversion if the tool's text were ever used as a format
    // string.
    Error odd = nltestFailure(cause, "100%width");
    EXPECT_EQ(odd.text(), "nltest failed: exit status 1 (stderr: 100%width)");  // verbatim
    EXPECT_TRUE(odd.has("exit_status"));

    EXPECT_EQ(emptyDomainError().text(), "domain name is empty");
}

}  // namespace
}  // namespace kv::netdiag
