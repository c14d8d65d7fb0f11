// kelvora-cli report in the test process, against stand-in facts: the e-mail's report
// byte for byte on standard output, and a clear failure when it cannot be written.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sstream>
#include <streambuf>

#include "config/config.h"
#include "kelvora-cli/command.h"
#include "report_fixture.h"

namespace kv::cli {
namespace {

using kv::support_card::testing::Machine;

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
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Machine m;
        FailingDevice device(c.cause);
        std::ostream out(&device);
        std::ostringstream err;
        CommandContext context{config::defaultConfig(), out, err};
        EXPECT_EQ(writeReport(m.services(), context), c.status);
        EXPECT_EQ(err.str(), c.err);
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

}  // namespace
}  // namespace kv::cli
