// kelvora-cli report run for real inside the network lab: its ping lines follow the
// lab's delays and silent hosts, the DNS line names the lab's resolver, the identity
// section finds the lab's domain controller, and a report that cannot be written ends
// with status 1. Also measures how long a report takes and how long its e-mail address is.

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "common/environment.h"
#include "common/text.h"
#include "netlab/lab.h"
#include "report_lines.h"
#include "support/scoped_env.h"
#include "support/standin.h"
#include "support_card/support_email.h"

namespace kv::cli {
namespace {

using kv::test::reportLines;
using std::chrono::milliseconds;

// How much later than its delay a ping's average may come on a busy machine.
constexpr long long kLateness = 30;

// The stand-in `realm` alone first on the search path (the real ping must answer),
// reporting the lab's domain as joined.
class JoinedToLabDomain {
  public:
    explicit JoinedToLabDomain(const std::string& domain)
        : searchPath_(getEnv("PATH")),
          realmOnly_(onlyRealm(standins_)),
          path_("PATH", realmOnly_ + ":" + searchPath_) {
        standins_.out("realm", domain + "\n  type: kerberos\n  realm-name: " + asciiLower(domain) +
                                   "\n  domain-name: " + domain +
                                   "\n  configured: kerberos-member\n");
    }

  private:
    // A folder holding only the stand-in under the name `realm`.
    static std::string onlyRealm(const kv::testsupport::Standins& standins) {
        const std::string folder = standins.scratch().str("realm-only");
        std::filesystem::create_directories(folder);
        std::filesystem::create_symlink(standins.program("realm"), folder + "/realm");
        return folder;
    }

    std::string searchPath_;
    kv::testsupport::Standins standins_;
    std::string realmOnly_;
    kv::testsupport::ScopedEnv path_;
};

// The average of "OK (avg N ms)" or "reachable (avg N ms)"; -1 otherwise.
long long averageOf(const std::string& value) {
    const std::size_t at = value.find("(avg ");
    long long ms = -1;
    if (at == std::string::npos || std::sscanf(value.c_str() + at, "(avg %lld ms)", &ms) != 1) {
        return -1;
    }
    return ms;
}

void expectAnsweredAfter(const std::map<std::string, std::string>& lines, const std::string& key,
                         long long delayMs, const std::string& prefix = "OK") {
    auto it = lines.find(key);
    ASSERT_NE(it, lines.end()) << key;
    EXPECT_TRUE(it->second.starts_with(prefix + " (avg ")) << key << ": " << it->second;
    const long long ms = averageOf(it->second);
    EXPECT_GE(ms, delayMs) << key << ": " << it->second;
    EXPECT_LE(ms, delayMs + kLateness) << key << ": " << it->second;
}

using ReportInLab = kv::netlab::NetLabTest;

TEST_F(ReportInLab, LinesFollowTheLabsDelaysSilentHostAndResolver) {
    const kv::netlab::LabFacts& facts = lab().facts();
    JoinedToLabDomain joined(facts.domain);
    ASSERT_TRUE(lab().silence("google").ok());

    const auto started = std::chrono::steady_clock::now();
    auto run = lab().runInClient(KELVORA_CLI_EXE, {"report"});
    const auto took =
        std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - started);
    ASSERT_TRUE(run.ok()) << run.error().text();
    EXPECT_EQ(run->exitCode, 0) << run->err;
    // No configuration file here: said as kelvora says it, and nothing else.
    EXPECT_TRUE(run->err.starts_with("kelvora-cli: failed to load config: ")) << run->err;
    EXPECT_TRUE(run->err.ends_with("\nkelvora-cli: using the built-in defaults\n")) << run->err;
    EXPECT_EQ(std::count(run->err.begin(), run->err.end(), '\n'), 2) << run->err;
    const std::string& report = run->out;
    std::printf("%s", report.c_str());

    const std::map<std::string, std::string> lines = reportLines(report);
    auto delayOf = [&](const char* host) { return facts.farHost(host)->delay.count(); };
    expectAnsweredAfter(lines, "Microsoft", delayOf("microsoft"));
    EXPECT_EQ(lines.at("Google"), "FAIL");
    expectAnsweredAfter(lines, "Cloudflare", delayOf("cloudflare"));
    expectAnsweredAfter(lines, "Gateway (" + facts.gateway + ")", 0);
    EXPECT_EQ(lines.at("DNS Servers"), facts.resolver + " (OK)");

    EXPECT_TRUE(lines.at("Outbound IP")
                    .starts_with(facts.clientAddress + "/" + decimal(facts.prefix) + " ("))
        << lines.at("Outbound IP");
    EXPECT_TRUE(lines.at("Connection").starts_with("Ethernet (" + facts.clientInterface + ")"))
        << lines.at("Connection");
    EXPECT_EQ(lines.at("Domain joined"), "true");
    EXPECT_EQ(lines.at("Domain FQDN"), facts.domain);
    const kv::netlab::LabFarHost* dc = facts.farHost("dc");
    ASSERT_NE(dc, nullptr);
    EXPECT_TRUE(lines.at("DC").starts_with(dc->dnsName + " (avg ")) << lines.at("DC");
    EXPECT_GE(averageOf(lines.at("DC")), dc->delay.count());
    EXPECT_LE(averageOf(lines.at("DC")), dc->delay.count() + kLateness);

    const std::string url =
        kv::support_card::buildSupportMailto("helpdesk@example.com", lines.at("Hostname"), report);
    std::printf("report: %zu bytes, prepared in %lld ms; its mailto: address: %zu bytes\n",
                report.size(), static_cast<long long>(took.count()), url.size());
}

TEST_F(ReportInLab, ReportThatCannotBeWrittenEndsWithStatusOne) {
    auto run = lab().runInClient("sh", {"-c", "exec \"$0\" report >/dev/full", KELVORA_CLI_EXE});
    ASSERT_TRUE(run.ok()) << run.error().text();
    EXPECT_EQ(run->exitCode, 1);
    EXPECT_EQ(run->out, "");
    EXPECT_TRUE(run->err.ends_with(
        "\nkelvora-cli: cannot write the output: " + std::string(std::strerror(ENOSPC)) + "\n"))
        << run->err;
}

}  // namespace
}  // namespace kv::cli
