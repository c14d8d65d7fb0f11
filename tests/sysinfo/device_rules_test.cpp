// The shared rules of the device and identity facts, with the edge cases of each.

#include <gtest/gtest.h>

#include <string>

#include "sysinfo/device_rules.h"

namespace kv::sysinfo {
namespace {

// Checks the rules that turn raw device and identity text into the facts shown to the user, with
// the input given as plain values. Version details and os-release text go through formatters,
// while the output of dsregcmd and realm goes through parsers that look for a deciding line. The
// environment rule and the placeholder rule work on values already at hand. The cases of a table
// are independent of each other, and a failure prints the position of its case, counted from 0.
TEST(FormatWindowsVersion, Table) {
    // The values are, in order, whether the version could be read, the product name, the build,
    // the display version and an optional revision. When the first is false, the rest is ignored.
    struct Case {
        WindowsVersionValues values;
        std::string expected;
    };
    // From build 22000 on, the first "Windows 10" in the name becomes "Windows 11"; 21999 stays,
    // and so does a server name. Leading digits are enough, so 22621abc counts as 22621, while abc
    // or a number too large to hold leaves the name alone. The display version is preferred to the
    // build, and a revision follows after a dot, even when it is 0. With neither of the two, the
    // revision is dropped.
    const Case cases[] = {
        {{true, "Windows 10 Pro", "22631", "23H2", 4317}, "Windows 11 Pro, 64 bit, 23H2.4317"},
        {{true, "Windows 10 Enterprise", "22000", "", std::nullopt},
         "Windows 11 Enterprise, 64 bit, build 22000"},
        {{true, "Windows 10 Pro", "21999", "21H2", std::nullopt}, "Windows 10 Pro, 64 bit, 21H2"},
        {{true, "Windows Server 2022 Standard", "26100", "24H2", 1},
         "Windows Server 2022 Standard, 64 bit, 24H2.1"},
        {{true, "Windows 10 Pro", "19041", "", std::nullopt},
         "Windows 10 Pro, 64 bit, build 19041"},
        {{true, "Windows 10 Pro", "19045", "", 3803}, "Windows 10 Pro, 64 bit, build 19045.3803"},
        {{true, "Windows 10 Pro", "19045", "22H2", 0}, "Windows 10 Pro, 64 bit, 22H2.0"},
        {{true, "", "", "", std::nullopt}, "Windows, 64 bit"},
        {{true, "", "", "", 5}, "Windows, 64 bit"},
        {{true, "", "22631", "", std::nullopt}, "Windows, 64 bit, build 22631"},
        {{true, "Windows 10 Home", "22621abc", "22H2", 4294967295u},
         "Windows 11 Home, 64 bit, 22H2.4294967295"},
        {{true, "Windows 10 Pro", "abc", "", std::nullopt}, "Windows 10 Pro, 64 bit, build abc"},
        {{true, "Windows 10 Pro for Windows 10 Workstations", "22000", "", std::nullopt},
         "Windows 11 Pro for Windows 10 Workstations, 64 bit, build 22000"},
        {{true, "Windows 10 Pro", "99999999999999999999", "", std::nullopt},
         "Windows 10 Pro, 64 bit, build 99999999999999999999"},
        {{false, "Windows 10 Pro", "22631", "23H2", 4317}, "Windows (unknown version)"},
    };
    // Iterates by reference, since the printed case number is computed from the element's address.
    for (const Case& c : cases) {
        EXPECT_EQ(formatWindowsVersion(c.values), c.expected) << "case " << (&c - cases);
    }
}

TEST(IdentityFromEnvironment, Table) {
    // The first three strings are the inputs for user, domain and computer; the rest is the
    // expected result.
    struct Case {
        std::string user, domain, computer;
        std::string loggedIn;
        bool joined;
        std::string domainName;
    };
    // A join needs both a domain and a computer name, and the two must differ byte for byte. The
    // user plays no part in that, so a missing user can still go with a joined domain. The domain
    // is put in front of the user just when both are present, and it is reported as the domain
    // name even for a local account.
    const Case cases[] = {
        {"alice", "CORP", "PC-0042", "CORP\\alice", true, "CORP"},
        {"alice", "PC-0042", "PC-0042", "PC-0042\\alice", false, "PC-0042"},  // local account
        {"alice", "pc-0042", "PC-0042", "pc-0042\\alice", true, "pc-0042"},   // case differs
        {"alice", "", "", "alice", false, ""},
        {"alice", "", "PC-0042", "alice", false, ""},
        {"alice", "CORP", "", "CORP\\alice", false, "CORP"},
        {"", "CORP", "PC-0042", "", true, "CORP"},
        {"", "", "", "", false, ""},
    };
    for (const Case& c : cases) {
        IdentityInfo info = identityFromEnvironment(c.user, c.domain, c.computer);
        EXPECT_EQ(info.LoggedInUser, c.loggedIn) << "case " << (&c - cases);
        EXPECT_EQ(info.DomainJoined, c.joined) << "case " << (&c - cases);
        EXPECT_EQ(info.DomainName, c.domainName) << "case " << (&c - cases);
        // The environment says nothing about Azure AD, so the flag must stay false in each case.
        EXPECT_FALSE(info.AzureADJoined);
    }
}

TEST(ParseAzureAdJoined, Table) {
    // Two lengths on either side of the limit: a line of 65,536 characters is still read past, and
    // one more character ends the scan.
    const std::string longLine(64 * 1024 + 1, 'x');
    const std::string limitLine(64 * 1024, 'x');
    struct Case {
        std::string output;
        bool joined;
    };
    // The value is compared without regard to case but as a whole, so yes counts and YESS does
    // not. Spaces around name and value are ignored. In the last case the answer is found before
    // the overlong line is reached, so that line no longer matters.
    const Case cases[] = {
        {"+------+\n| Device State |\n+------+\n\n             AzureAdJoined : YES\n"
         "          EnterpriseJoined : NO\n              DomainJoined : NO\n",
         true},
        {"AzureAdJoined : yes", true},
        {"AzureAdJoined : NO\n", false},
        {"AzureAdJoined : NO\nAzureAdJoined : YES\n", false},  // the first deciding line wins
        {"AzureAdJoined : YES : extra\nAzureAdJoined : YES\n", true},  // second colon: skipped
        {"AzureAdJoined : YES : extra\n", false},
        {"azureadjoined : YES\n", false},  // the name is case-sensitive
        {"EnterpriseJoined : YES\nDomainJoined : YES\n", false},
        {"\r\n  AzureAdJoined :   YES   \r\n", true},
        {"AzureAdJoined:YES", true},
        {"AzureAdJoined : YESS\n", false},
        {"", false},
        {longLine + "\nAzureAdJoined : YES\n", false},  // too long a line ends the scan
        {limitLine + "\nAzureAdJoined : YES\n", true},
        {"AzureAdJoined : YES\n" + longLine, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parseAzureAdJoined(c.output), c.joined) << "case " << (&c - cases);
    }
}

TEST(ApplyDevicePlaceholders, EmptyFactsBecomeNotAvailable) {
    // Hostname is left unset, which shows that the rule passes over it.
    DeviceInfo info;
    info.Manufacturer = "Dell Inc.";
    info.Model = "";
    info.SerialNumber = "";  // a BIOS that reports an empty serial
    // Changes the record in place: the filled manufacturer survives, and the two empty facts are
    // replaced.
    applyDevicePlaceholders(info);
    EXPECT_EQ(info.Hostname, "");  // no placeholder for the host name
    EXPECT_EQ(info.Manufacturer, "Dell Inc.");
    EXPECT_EQ(info.Model, "N/A");
    EXPECT_EQ(info.SerialNumber, "N/A");
}

TEST(FormatOsDescription, Table) {
    // The os-release text and the kernel release are passed raw, so line ends and quotes are for
    // the rule to remove.
    struct Case {
        std::string osRelease;
        bool is64;
        std::string kernel;
        std::string expected;
    };
    // PRETTY_NAME is used first, then NAME if the former is missing or empty, then the word Linux.
    // Single or double quotes are removed and backslash escapes are undone. Keys must match in
    // full, so PRETTY_NAMEX is ignored. An empty kernel release drops the last part together with
    // its comma.
    const Case cases[] = {
        {"PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nNAME=\"Debian GNU/Linux\"\n", true,
         "6.1.0-18-amd64", "Debian GNU/Linux 12 (bookworm), 64 bit, 6.1.0-18-amd64"},
        {"NAME=Fedora\n", true, "6.8.5\n", "Fedora, 64 bit, 6.8.5"},
        {"# comment\nNAME='Alpine Linux'\nPRETTY_NAME=\"\"\n", false, "5.15",
         "Alpine Linux, 32 bit, 5.15"},
        {"PRETTY_NAME=\"Say \\\"hi\\\" \\\\ OS\"\n", true, "", "Say \"hi\" \\ OS, 64 bit"},
        {"", true, "6.1", "Linux, 64 bit, 6.1"},
        {"PRETTY_NAMEX=wrong\nNAME=Right\r\n", true, "1", "Right, 64 bit, 1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(formatOsDescription(c.osRelease, c.is64, c.kernel), c.expected)
            << "case " << (&c - cases);
    }
}

TEST(ParseRealmList, Table) {
    // One realm block: an unindented heading followed by indented properties. It is also appended
    // to another block below to test the choice between two realms.
    const std::string joined =
        "corp.example.com\n"
        "  type: kerberos\n"
        "  realm-name: CORP.EXAMPLE.COM\n"
        "  domain-name: corp.example.com\n"
        "  configured: kerberos-member\n"
        "  server-software: active-directory\n";
    struct Case {
        std::string output;
        std::string domain;
    };
    // A realm marked "configured: no" is known but not joined, so the search goes on to the next
    // block. A block without a configured line counts as joined. The domain-name property gives
    // the result, and the heading is used when that property is missing.
    const Case cases[] = {
        {joined, "corp.example.com"},
        {"", ""},
        {"lab.example\n  type: kerberos\n  configured: no\n" + joined, "corp.example.com"},
        {"lab.example\n  type: kerberos\n  configured: no\n", ""},
        {"HEADING.ONLY\n  type: kerberos\n", "HEADING.ONLY"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parseRealmList(c.output), c.domain) << "case " << (&c - cases);
    }
}

}  // namespace
}  // namespace kv::sysinfo
