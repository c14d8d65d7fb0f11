/*
 * Covers the identity part of the panel: who is signed in, which domain the machine belongs to and
 * whether its directory service answers. The identity first yields caption and value lines with a
 * "resolving" placeholder, then selects at most one probe, whose result becomes the final
 * directory line. The tests follow that path, first with hand-made identities and results, then
 * with a fake network that counts its calls, and end with the log record.
 */
#include "diagnostics_panel/identity_section.h"

#include <gtest/gtest.h>

#include "fake_network.h"

namespace kv::diagnostics_panel {
namespace {

using namespace std::chrono_literals;
using kv::netdiag::PingResult;
using kv::sysinfo::IdentityInfo;

// Puts caption and value back together with one space, so that the tests can compare whole lines.
// A line without a caption is just its value, and an empty value leaves the space at the end, as
// in "Doména: ".
std::string joined(const CaptionedLine& line) {
    return line.caption.empty() ? line.value : line.caption + " " + line.value;
}

using kv::services::testing::answered;

// The last flag of the identity selects the cloud wording and wins over domain membership. A
// machine with neither has no directory line. A joined machine with an empty domain still gets the
// placeholder, because the line depends on the flags and not on the domain name.
TEST(IdentitySectionTest, CaptionedLinesReadAsTheCatalogText) {
    const struct {
        IdentityInfo identity;
        const char* lang;
        const char* user;
        const char* joinedLine;
        const char* domain;
        const char* directory;  // nullptr: no directory line
    } cases[] = {
        {{"PC-7\\bob", false, "PC-7", false},
         "en",
         "User: PC-7\\bob",
         "Domain joined: false",
         "Domain: PC-7",
         nullptr},
        {{"CORP\\alice", true, "corp.example.com", false},
         "en",
         "User: CORP\\alice",
         "Domain joined: true",
         "Domain: corp.example.com",
         "DC: resolving…"},
        {{"CORP\\alice", true, "corp.example.com", true},
         "en",
         "User: CORP\\alice",
         "Domain joined: true",
         "Domain: corp.example.com",
         "Microsoft login: resolving…"},
        {{"AzureAD\\eva", false, "AzureAD", true},
         "cs",
         "Uživatel: AzureAD\\eva",
         "V doméně: false",
         "Doména: AzureAD",
         "Microsoft přihlášení: zjišťuji…"},
        {{"CORP\\alice", true, "", false},
         "cs",
         "Uživatel: CORP\\alice",
         "V doméně: true",
         "Doména: ",
         "DC: zjišťuji…"},
    };
    for (const auto& c : cases) {
        const IdentityLines lines = identityLines(c.identity, c.lang);
        EXPECT_EQ(joined(lines.user), c.user);
        EXPECT_EQ(joined(lines.domainJoined), c.joinedLine);
        EXPECT_EQ(joined(lines.domain), c.domain);
        // Fatal, because the optional is dereferenced below when a line is expected.
        ASSERT_EQ(lines.directory.has_value(), c.directory != nullptr) << c.user;
        if (c.directory) {
            EXPECT_EQ(joined(*lines.directory), c.directory);
        }
    }
    EXPECT_EQ(identityLines({"u", false, "", false}, "en").user.value, "u") << "copied value";
}

// The caption is the template's text before the placeholder, without the trailing space. A "%s"
// inside the value must not be expanded again, and a text without a placeholder becomes a value
// with an empty caption.
TEST(IdentitySectionTest, CaptionSplitKeepsValuesVerbatim) {
    EXPECT_EQ(captionedLine("User: %s", "50%s: x").caption, "User:");
    EXPECT_EQ(captionedLine("User: %s", "50%s: x").value, "50%s: x");
    EXPECT_EQ(captionedLine("unreachable").caption, "");
    EXPECT_EQ(captionedLine("unreachable").value, "unreachable");
}

// The cloud flag is checked first and needs no domain name. The controller probe needs both
// membership and a domain name; "WORKGROUP" on a machine that is not joined is not enough.
TEST(IdentitySectionTest, WhichProbeRuns) {
    const struct {
        IdentityInfo identity;
        DirectoryProbe probe;
    } cases[] = {
        {{"u", false, "WORKGROUP", false}, DirectoryProbe::None},
        {{"u", false, "", true}, DirectoryProbe::Cloud},
        {{"u", true, "corp.example.com", true}, DirectoryProbe::Cloud},  // cloud first
        {{"u", true, "corp.example.com", false}, DirectoryProbe::DomainController},
        {{"u", true, "", false}, DirectoryProbe::None},  // keeps "resolving" for good
    };
    for (const auto& c : cases) {
        EXPECT_EQ(directoryProbeFor(c.identity), c.probe) << c.identity.DomainName;
    }
}

// Each limit belongs to the worse grade: 49 ms is still good and 50 ms is fair, 149 ms is still
// fair and 150 ms is poor.
TEST(IdentitySectionTest, StatusWordsAtTheBoundaries) {
    const struct {
        std::chrono::milliseconds rtt;
        const char* en;
        const char* cs;
    } cases[] = {
        {0ms, "Good", "v pořádku"},       {49ms, "Good", "v pořádku"},
        {50ms, "Fair", "zvýšená odezva"}, {149ms, "Fair", "zvýšená odezva"},
        {150ms, "Poor", "špatné"},        {3000ms, "Poor", "špatné"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(statusWord(c.rtt, "en"), c.en);
        EXPECT_EQ(statusWord(c.rtt, "cs"), c.cs);
    }
}

// An answered ping shows the grade and the time, any other shows "unreachable". The host name
// follows after a dash; for a controller it is left out when its name is empty or could not be
// found. A default-constructed ping result counts as unanswered, even without an error set.
TEST(IdentitySectionTest, DirectoryLines) {
    const kv::netdiag::PingTarget login{"Microsoft Login", "login.microsoftonline.com"};
    PingResult unanswered;
    unanswered.LastError = kv::Error("exit status 1");
    const struct {
        DirectoryProbeResult result;
        const char* en;
    } cases[] = {
        {CloudProbeResult{login, answered(12ms)},
         "Microsoft login: Good (12 ms) — login.microsoftonline.com"},
        {CloudProbeResult{login, unanswered},
         "Microsoft login: unreachable — login.microsoftonline.com"},
        {ControllerProbeResult{answered(49ms), std::string("dc1.corp.example.com")},
         "DC: Good (49 ms) — dc1.corp.example.com"},
        {ControllerProbeResult{answered(50ms), std::string("dc1.corp.example.com")},
         "DC: Fair (50 ms) — dc1.corp.example.com"},
        {ControllerProbeResult{answered(150ms), std::string()}, "DC: Poor (150 ms)"},
        {ControllerProbeResult{PingResult{}, std::string("dc1.corp.example.com")},
         "DC: unreachable — dc1.corp.example.com"},
        {ControllerProbeResult{unanswered, kv::Error("nltest failed")}, "DC: unreachable"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(joined(directoryLine(c.result, "en")), c.en);
    }
    EXPECT_EQ(joined(directoryLine(ControllerProbeResult{answered(5ms), std::string("dc")}, "cs")),
              "DC: v pořádku (5 ms) — dc");
}

// Each block has its own fake network, so the call counts start from zero.
TEST(IdentitySectionTest, ProbesAskOnlyWhatTheirKindNeeds) {
    {
        kv::services::testing::FakeNetwork fake;
        auto result = probeDirectory(fake, {"u", true, "corp.example.com", true});
        ASSERT_TRUE(result.has_value());
        ASSERT_TRUE(std::holds_alternative<CloudProbeResult>(*result));
        EXPECT_EQ(std::get<CloudProbeResult>(*result).ping.Target.Host,
                  kv::netdiag::AzureADEndpoints().front().Host);
        // The identity is also joined to a named domain, so a count of 0 shows that the cloud
        // probe replaces the controller lookup instead of adding to it.
        EXPECT_EQ(fake.calls("DomainControllerHost"), 0);
        EXPECT_EQ(fake.calls("PingOnce"), 1);
    }
    {
        kv::services::testing::FakeNetwork fake;
        auto result = probeDirectory(fake, {"u", true, "corp.example.com", false});
        ASSERT_TRUE(result.has_value());
        const auto& dc = std::get<ControllerProbeResult>(*result);
        EXPECT_EQ(dc.ping.Target.Name, "DC");
        EXPECT_EQ(dc.ping.Target.Host, "10.20.0.10");
        // The fake's answer of 60 ms falls in the fair range of 50 to 149 ms. The ping goes to the
        // address, while the line shows the controller's name.
        EXPECT_EQ(joined(directoryLine(*result, "en")), "DC: Fair (60 ms) — dc1.lab.example");
    }
    {
        kv::services::testing::FakeNetwork fake;
        fake.change(
            [](kv::services::testing::FakeAnswers& a) { a.dcHost = kv::Error("nltest failed"); });
        auto result = probeDirectory(fake, {"u", true, "corp.example.com", false});
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(fake.calls("PingOnce"), 0) << "no controller, no ping";
        // The name is obtained separately from the address, so it is still shown when the address
        // lookup fails.
        EXPECT_EQ(joined(directoryLine(*result, "en")), "DC: unreachable — dc1.lab.example");
    }
    {
        kv::services::testing::FakeNetwork fake;
        // No probe applies here, so the result is an empty optional and the network is left alone.
        EXPECT_FALSE(probeDirectory(fake, {"u", false, "WORKGROUP", false}).has_value());
        EXPECT_EQ(fake.calls("PingOnce") + fake.calls("DomainControllerHost"), 0);
    }
}

// The cloud flag is set in the input but has no field in the record, so exactly three fields are
// expected.
TEST(IdentitySectionTest, IdentityInfoRecord) {
    const kv::logging::Fields want = {
        {"user", "CORP\\alice"}, {"domain_joined", true}, {"domain", "corp.example.com"}};
    EXPECT_EQ(identityInfoFields({"CORP\\alice", true, "corp.example.com", true}), want);
}

}  // namespace
}  // namespace kv::diagnostics_panel
