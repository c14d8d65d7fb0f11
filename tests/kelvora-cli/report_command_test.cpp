// kelvora-cli report in the test process, against stand-in facts: the e-mail's report
// byte for byte on standard output, or with --json its facts as one JSON object, and a
// clear failure when it cannot be written.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstring>
#include <sstream>
#include <streambuf>

#include "config/config.h"
#include "kelvora-cli/command.h"
#include "report_fixture.h"
#include "support_card/report_json.h"

namespace kv::cli {
namespace {

using kv::support_card::testing::FakeNetwork;
using kv::support_card::testing::Machine;
using nlohmann::json;

struct ReportRun {
    int status;
    std::string out;
    std::string err;
    int servicesMade;  // how often the command asked for its services
};

// The report command with `args`, its probes going to the stand-in `network` of `m`.
ReportRun runWith(Machine& m, const std::vector<std::string>& args,
                  std::shared_ptr<FakeNetwork>* network = nullptr) {
    std::ostringstream out, err;
    CommandContext context{config::defaultConfig(), out, err};
    int made = 0;
    const int status = runReport(args, context, [&] {
        ++made;
        return m.services(network);
    });
    return {status, out.str(), err.str(), made};
}

TEST(ReportCommand, WritesTheEmailReportUnchanged) {
    Machine m;
    m.answers.identity = {"AzureAD\\alice", false, "AzureAD", true};
    std::ostringstream out, err;
    CommandContext context{config::defaultConfig(), out, err};
    context.config.Language = "cs";
    EXPECT_EQ(writeReport(m.services(), context), kExitOk);
    EXPECT_EQ(out.str(), support_card::generateSupportEmailBody("en", m.services()));
    EXPECT_EQ(err.str(), "");
}

// A single run has no history: the services the command measures with carry none, so its
// report ends with the DNS section.
TEST(ReportCommand, SingleRunHasNoHistorySection) {
    EXPECT_EQ(kv::services::systemSupportServices(std::make_shared<FakeNetwork>()).recentLatency,
              nullptr);
    Machine m;
    const ReportRun text = runWith(m, {});
    ASSERT_EQ(text.status, kExitOk);
    EXPECT_EQ(text.out.find("Ping History"), std::string::npos) << text.out;
    EXPECT_TRUE(
        text.out.ends_with("=== DNS Diagnostics ===\r\n"
                           "DNS Servers: 10.20.0.53 (OK), 10.20.0.54 (FAIL)\r\n\r\n"))
        << text.out;
}

// A stream whose every write fails with `cause`, as standard output on a full disk
// (ENOSPC) or into a pipe whose reader went away (EPIPE).
class FailingDevice : public std::streambuf {
  public:
    explicit FailingDevice(int cause) : cause_(cause) {}

  protected:
    int_type overflow(int_type) override {
        errno = cause_;
        return traits_type::eof();
    }
    std::streamsize xsputn(const char*, std::streamsize) override {
        errno = cause_;
        return 0;
    }

  private:
    int cause_;
};

TEST(ReportCommand, OutputThatCannotBeWritten) {
    const struct {
        const char* name;
        int cause;
        int status;
        std::string err;
    } cases[] = {
        {"full disk", ENOSPC, kExitFailure,
         "kelvora-cli: cannot write the output: " + std::string(std::strerror(ENOSPC)) + "\n"},
        {"a device that fails", EIO, kExitFailure,
         "kelvora-cli: cannot write the output: " + std::string(std::strerror(EIO)) + "\n"},
        {"the reader went away: quietly", EPIPE, kExitClosedOutput, ""},
    };
    // The text and the JSON form alike.
    for (const ReportForm form : {ReportForm::Text, ReportForm::Json}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (form == ReportForm::Json ? ", JSON" : ", text"));
            Machine m;
            FailingDevice device(c.cause);
            std::ostream out(&device);
            std::ostringstream err;
            CommandContext context{config::defaultConfig(), out, err};
            EXPECT_EQ(writeReport(m.services(), context, form), c.status);
            EXPECT_EQ(err.str(), c.err);
        }
    }
}

// Host, user, DNS and Wi-Fi names reach the console: an escape sequence or a line break
// in one of them is shown as text, and the report keeps one line per fact.
TEST(ReportCommand, ControlCharactersOfOutsideNamesAreShownEscaped) {
    Machine m;
    m.device.Hostname = "PC-0142\x1b[2J\x1b[H";
    m.device.Model = "Latitude\r\nSerial number: forged";
    m.device.Manufacturer =
        "Dell \xc2\x9b"
        "31mInc.\x7f";
    m.answers.dcFqdn = std::string("dc1\x1b]0;owned\x07.corp.example.com");
    m.answers.dnsServers = {{"10.20.0.53\x1b[1A", false}};
    m.answers.connection = {
        kv::netdiag::ConnectionType::WiFi, "wlan0", "Caf\xc3\xa9\x1b[8m", "", "", ""};
    std::ostringstream out, err;
    CommandContext context{config::defaultConfig(), out, err};
    EXPECT_EQ(writeReport(m.services(), context), kExitOk);
    const std::string report = out.str();
    // The only control characters left are the CR LF line ends.
    for (std::size_t i = 0; i < report.size(); ++i) {
        const auto b = static_cast<unsigned char>(report[i]);
        if (b == '\r') {
            EXPECT_TRUE(i + 1 < report.size() && report[i + 1] == '\n') << "bare CR at " << i;
            continue;
        }
        if (b == '\n') {
            EXPECT_TRUE(i > 0 && report[i - 1] == '\r') << "bare LF at " << i;
            continue;
        }
        EXPECT_TRUE(b >= 0x20 && b != 0x7f) << "byte " << static_cast<int>(b) << " at " << i;
        if (b == 0xc2 && i + 1 < report.size()) {
            const auto next = static_cast<unsigned char>(report[i + 1]);
            EXPECT_FALSE(next >= 0x80 && next <= 0x9f) << "C1 at " << i;
        }
    }
    for (const char* line : {
             "Hostname: PC-0142\\x1b[2J\\x1b[H\r\n",
             "Model: Latitude\\x0d\\x0aSerial number: forged\r\n",
             "Manufacturer: Dell \\x9b31mInc.\\x7f\r\n",
             "DC: dc1\\x1b]0;owned\\x07.corp.example.com (avg 3 ms)\r\n",
             "DNS Servers: 10.20.0.53\\x1b[1A (",
             "Connection: WiFi (Caf\xc3\xa9\\x1b[8m)\r\n",
         }) {
        EXPECT_NE(report.find(line), std::string::npos) << line << "\nin:\n" << report;
    }
    EXPECT_EQ(report.find("\r\nSerial number: forged"), std::string::npos) << report;
    // The e-mail carries the same text.
    EXPECT_EQ(report, support_card::generateSupportEmailBody("en", m.services()));
}

// --json: one JSON object of the facts of one run, each probe asked once, with a line
// feed after it; without an option the text of the e-mail.
TEST(ReportCommand, JsonOptionWritesTheFactsOfOneRunAsOneObject) {
    Machine m;
    std::shared_ptr<FakeNetwork> network;
    const ReportRun r = runWith(m, {"--json"}, &network);
    EXPECT_EQ(r.status, kExitOk);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.servicesMade, 1);
    EXPECT_EQ(network->calls("GetIdentityInfo"), 1);
    EXPECT_EQ(network->calls("PingOnce"), 5) << "three public targets, the gateway, the DC";
    const json expected = support_card::reportJson(support_card::gatherReportFacts(m.services()));
    EXPECT_EQ(r.out, expected.dump(2) + "\n");
    EXPECT_EQ(json::parse(r.out), expected);
    EXPECT_EQ(r.out.find('\r'), std::string::npos);

    // (The text form puts this process's standard output in raw mode, which is harmless.)
    const ReportRun text = runWith(m, {});
    EXPECT_EQ(text.status, kExitOk);
    EXPECT_EQ(text.out, support_card::generateSupportEmailBody("en", m.services()));
}

// Help, asked for alone or with --json, names the option and runs nothing.
TEST(ReportCommand, HelpNamesTheJsonOption) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--help"}, std::vector<std::string>{"--json", "-h"}}) {
        SCOPED_TRACE(::testing::PrintToString(args));
        Machine m;
        const ReportRun r = runWith(m, args);
        EXPECT_EQ(r.status, kExitOk);
        EXPECT_TRUE(r.out.starts_with("Usage: kelvora-cli report [--json]\n")) << r.out;
        EXPECT_NE(r.out.find("\n  --json  "), std::string::npos) << r.out;
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.servicesMade, 0);
    }
}

TEST(ReportCommand, RefusedArgumentsRunNoProbe) {
    const struct {
        std::vector<std::string> args;
        std::string named;
    } cases[] = {
        {{"--xml"}, "--xml"},
        {{"json"}, "json"},
        {{"--JSON"}, "--JSON"},
        {{"--json", "--xml"}, "--xml"},
        {{"--xml", "--json"}, "--xml"},
        {{"--json", "--json"}, "--json"},
        {{"--json", "--help", "x"}, "--help"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        Machine m;
        const ReportRun r = runWith(m, c.args);
        EXPECT_EQ(r.status, kExitUsage);
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(r.err.starts_with("kelvora-cli report: unexpected argument \"" + c.named +
                                      "\"\nUsage: kelvora-cli report [--json]\n"))
            << r.err;
        EXPECT_EQ(r.servicesMade, 0);
    }
}

// Names from the system and the network are JSON strings holding the very characters:
// the encoder escapes the control characters ("\u001b"), the report's own escapes
// ("\x1b") are not applied on top, and bytes that are not UTF-8 become U+FFFD.
TEST(ReportCommand, JsonKeepsOutsideNamesAsJsonStrings) {
    Machine m;
    m.device.Hostname = "PC-0142\x1b[2J";
    m.device.Model = "Latitude\r\nSerial number: forged";
    m.device.Manufacturer = "Dell \"Inc.\" \\ \xc3\xa9";
    m.device.SerialNumber = "7XK\xff";
    m.answers.dcFqdn = std::string("dc1\x07.corp.example.com");
    m.answers.dnsServers = {{"10.20.0.53\x1b[1A", false}};
    m.answers.connection = {
        kv::netdiag::ConnectionType::WiFi, "wlan0", "Caf\xc3\xa9\t5G", "", "", ""};
    const ReportRun r = runWith(m, {"--json"});
    EXPECT_EQ(r.status, kExitOk);
    for (const char* written : {
             R"("hostname": "PC-0142\u001b[2J")",
             R"("model": "Latitude\r\nSerial number: forged")",
             R"("manufacturer": "Dell \"Inc.\" \\ )"
             "\xc3\xa9\"",
             R"("name": "dc1\u0007.corp.example.com")",
             R"("address": "10.20.0.53\u001b[1A")",
             R"("name": "Caf)"
             "\xc3\xa9"
             R"(\t5G")",
         }) {
        EXPECT_NE(r.out.find(written), std::string::npos) << written << "\nin:\n" << r.out;
    }
    EXPECT_EQ(r.out.find("\\x"), std::string::npos) << "no escape of the text report";
    for (std::size_t i = 0; i < r.out.size(); ++i) {
        const auto b = static_cast<unsigned char>(r.out[i]);
        EXPECT_TRUE(b >= 0x20 || b == '\n') << "byte " << static_cast<int>(b) << " at " << i;
    }
    const json report = json::parse(r.out);
    EXPECT_EQ(report["device"]["hostname"], m.device.Hostname);
    EXPECT_EQ(report["device"]["model"], m.device.Model);
    EXPECT_EQ(report["device"]["manufacturer"], m.device.Manufacturer);
    EXPECT_EQ(report["device"]["serial_number"], "7XK\xef\xbf\xbd");
    EXPECT_EQ(report["domain_controller"]["name"], "dc1\x07.corp.example.com");
    EXPECT_EQ(report["dns"]["servers"][0]["address"], "10.20.0.53\x1b[1A");
    EXPECT_EQ(report["network"]["connection"]["name"], "Caf\xc3\xa9\t5G");
}

}  // namespace
}  // namespace kv::cli
