// kelvora-cli report in the test process, against stand-in facts: the e-mail's report
// byte for byte on standard output, and a clear failure when it cannot be written.

#include <gtest/gtest.h>

#include <sstream>
#include <streambuf>

#include "config/config.h"
#include "kelvora-cli/command.h"
#include "report_fixture.h"

namespace kv::cli {
namespace {

using kv::helpdesk::testing::Machine;

TEST(ReportCommand, WritesTheEmailReportUnchanged) {
    Machine m;
    m.answers.identity = {"AzureAD\\alice", false, "AzureAD", true};
    std::ostringstream out, err;
    CommandContext context{config::defaultConfig(), out, err};
    context.config.Language = "cs";
    EXPECT_EQ(writeReport(m.services(), context), kExitOk);
    EXPECT_EQ(out.str(), helpdesk::generateSupportEmailBody("en", m.services()));
    EXPECT_EQ(err.str(), "");
}

// A stream whose every write fails, as standard output on a full disk.
class FullDevice : public std::streambuf {
  protected:
    int_type overflow(int_type) override { return traits_type::eof(); }
    std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
};

TEST(ReportCommand, OutputThatCannotBeWrittenIsAFailure) {
    Machine m;
    FullDevice full;
    std::ostream out(&full);
    std::ostringstream err;
    CommandContext context{config::defaultConfig(), out, err};
    EXPECT_EQ(writeReport(m.services(), context), kExitFailure);
    EXPECT_TRUE(
        err.str().starts_with("kelvora-cli report: cannot write the report to standard "
                              "output"))
        << err.str();
    EXPECT_TRUE(err.str().ends_with("\n"));
}

}  // namespace
}  // namespace kv::cli
