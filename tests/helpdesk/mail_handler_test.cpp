// The mail handler started for real: a stand-in under the handler's name, first on the
// search path, records how it was started. The address arrives as one argument, and its
// body gives back the report byte for byte.

#include "helpdesk/mail_handler.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

#include "support/build_paths.h"

#include "common/environment.h"
#include "common/text.h"
#include "helpdesk/support_email.h"
#include "helpdesk/url.h"
#include "report_fixture.h"
#include "support/log_capture.h"
#include "support/scoped_env.h"
#include "support/standin.h"

namespace kv::helpdesk {
namespace {

using kv::testing::LogCapture;
using kv::testsupport::nativePath;
using testing::Machine;

TEST(MailHandler, CommandOfThisPlatform) {
    // The escapes and the `&` must reach the argument list unchanged, as one element and without
    // added quoting.
    const std::string url = "mailto:helpdesk@example.com?subject=A%20b&body=C";
    HandlerCommand command = mailHandlerCommand(url);
#ifdef _WIN32
    // rundll32 takes the library and its entry point as the first argument, and the address
    // follows as the second.
    EXPECT_EQ(command.program, "rundll32");
    EXPECT_EQ(command.args, (std::vector<std::string>{"url.dll,FileProtocolHandler", url}));
#else
    EXPECT_EQ(command.program, "xdg-open");
    EXPECT_EQ(command.args, (std::vector<std::string>{url}));
#endif
}

// googletest builds a new fixture object for each test, so each one has its own `standins`, which
// is in place before the test body starts the handler.
class StandinMailHandler : public ::testing::Test {
  protected:
    // The stand-in's record of its start, once it has written it; the handler is not
    // waited for, so it may still be starting.
    std::optional<kv::testsupport::StandinCall> recordedStart(std::chrono::seconds timeout) const {
        const auto until = std::chrono::steady_clock::now() + timeout;
        // Polls every 50 ms and returns the first recorded start as soon as there is one. Without
        // a record it runs until the deadline and gives an empty optional, so a passing test
        // rarely uses up a long timeout.
        while (std::chrono::steady_clock::now() < until) {
            if (std::vector<kv::testsupport::StandinCall> calls = standins.calls();
                !calls.empty()) {
                return calls.front();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return std::nullopt;
    }

    kv::testsupport::Standins standins;
};

TEST_F(StandinMailHandler, ReceivesTheAddressAsOneArgumentWithTheReportAsBody) {
    Machine m;
    m.device.Hostname = "PC 0142";  // a blank in the subject as well
    SupportServices services = m.services();
    // Replaces only the start function with the real one; the report data still comes from the
    // `Machine`, so the expected body can be worked out below.
    services.startMailHandler = startMailHandler;
    LogCapture log;
    openSupportEmail("mailto:helpdesk@example.com", "en", log.logger(), services);
    auto opened = log.records("email_opened");
    ASSERT_EQ(opened.size(), 1u) << "not opened: " << log.lines("email_open_error").size();
    // The logged address is the reference for the command line: the handler must receive exactly
    // what the log says was opened.
    const std::string url = opened[0]["url"];

    const std::optional<kv::testsupport::StandinCall> call =
        recordedStart(std::chrono::seconds(30));
    ASSERT_TRUE(call.has_value());
    const std::vector<std::string> start = call->commandLine();
#ifdef _WIN32
    EXPECT_EQ(start, (std::vector<std::string>{"rundll32", "url.dll,FileProtocolHandler", url}));
    EXPECT_EQ(call->window, "hidden");
#else
    EXPECT_EQ(start, (std::vector<std::string>{"xdg-open", url}));
#endif
    // The address is the last argument on both platforms. A mailto address has no `//` after the
    // scheme, so the recipient is found in `Opaque` and not in a host.
    Result<URL> received = parseURL(start.back());
    ASSERT_TRUE(received.ok());
    EXPECT_EQ(received->Opaque, "helpdesk@example.com");
    std::optional<std::string> body;
    // Splitting comes before unescaping, so an `&` in the report, sent as %26, stays inside its
    // pair. The 5 below is the length of "body=".
    for (std::string_view pair : splitAll(received->RawQuery, "&")) {
        if (pair.starts_with("body=")) {
            body = unescapePercent(pair.substr(5));
        }
    }
    // If no body pair was found, `body` is still empty and unequal to every string, so the check
    // fails. `m` must not change after the call, because the report is generated anew here.
    EXPECT_EQ(body, generateSupportEmailBody("en", m.services()));
}

TEST_F(StandinMailHandler, HandlerMissingFromTheSearchPath) {
#ifdef _WIN32
    GTEST_SKIP() << "rundll32 comes from the system folder, not the search path "
                    "(platform/tool_folder_windows.h): it cannot be missing there";
#endif
    const kv::testsupport::ScopedEnv noHandler(
        "PATH", nativePath(standins.scratch().str() + "/no-such-folder"));
    Machine m;
    SupportServices services = m.services();
    services.startMailHandler = startMailHandler;
    LogCapture log;
    openSupportEmail("mailto:helpdesk@example.com", "en", log.logger(), services);
    auto failed = log.records("email_open_error");
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_TRUE(failed[0]["url"].get<std::string>().starts_with("mailto:helpdesk@example.com?"));
    EXPECT_FALSE(failed[0]["error"].get<std::string>().empty());
    EXPECT_TRUE(log.records("email_opened").empty());
    // Nothing should ever be recorded, so a passing run waits out the full second; a longer
    // timeout would only slow the test.
    EXPECT_FALSE(recordedStart(std::chrono::seconds(1)).has_value());
}

}  // namespace
}  // namespace kv::helpdesk
