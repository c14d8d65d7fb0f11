// The mail handler started for real: a stand-in under the handler's name, first on the
// search path, records how it was started. The address arrives as one argument, and its
// body gives back the report byte for byte.

#include "services/mail_handler.h"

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
#include "report_fixture.h"
#include "support/log_capture.h"
#include "support/scoped_env.h"
#include "support/standin.h"
#include "support_card/support_email.h"
#include "support_card/url.h"

namespace kv::support_card {
namespace {

using kv::services::HandlerCommand;
using kv::services::judgeHandler;
using kv::services::mailHandlerCommand;
using kv::services::mailHandlerUrlLimit;
using kv::services::startMailHandler;

using kv::testing::LogCapture;
using kv::testsupport::nativePath;
using testing::Machine;

TEST(MailHandler, CommandOfThisPlatform) {
    const std::string url = "mailto:helpdesk@example.com?subject=A%20b&body=C";
    HandlerCommand command = mailHandlerCommand(url);
#ifdef _WIN32
    EXPECT_EQ(command.program, "rundll32");
    EXPECT_EQ(command.args, (std::vector<std::string>{"url.dll,FileProtocolHandler", url}));
#else
    EXPECT_EQ(command.program, "xdg-open");
    EXPECT_EQ(command.args, (std::vector<std::string>{url}));
#endif
}

class StandinMailHandler : public ::testing::Test {
  protected:
    // The stand-in's record of its start, once it has written it; the handler is not
    // waited for, so it may still be starting.
    std::optional<kv::testsupport::StandinCall> recordedStart(std::chrono::seconds timeout) const {
        const auto until = std::chrono::steady_clock::now() + timeout;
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
    kv::services::SupportServices services = m.services();
    services.startMailHandler = startMailHandler;
    LogCapture log;
    openSupportEmail("mailto:helpdesk@example.com", "en", log.logger(), services);
    auto opened = log.records("email_opened");
    ASSERT_EQ(opened.size(), 1u) << "not opened: " << log.lines("email_open_error").size();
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
    Result<URL> received = parseURL(start.back());
    ASSERT_TRUE(received.ok());
    EXPECT_EQ(received->Opaque, "helpdesk@example.com");
    std::optional<std::string> body;
    for (std::string_view pair : splitAll(received->RawQuery, "&")) {
        if (pair.starts_with("body=")) {
            body = unescapePercent(pair.substr(5));
        }
    }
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
    kv::services::SupportServices services = m.services();
    services.startMailHandler = startMailHandler;
    LogCapture log;
    openSupportEmail("mailto:helpdesk@example.com", "en", log.logger(), services);
    auto failed = log.records("email_open_error");
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_TRUE(failed[0]["url"].get<std::string>().starts_with("mailto:helpdesk@example.com?"));
    EXPECT_FALSE(failed[0]["error"].get<std::string>().empty());
    EXPECT_TRUE(log.records("email_opened").empty());
    EXPECT_FALSE(recordedStart(std::chrono::seconds(1)).has_value());
}

// The verdict on a started handler, from its exit status as it comes in: success at
// status 0 or when it still runs after the patience; a non-zero status is a failure.
TEST(MailHandler, VerdictFromTheHandlersStatus) {
    using namespace std::chrono_literals;
    struct Case {
        std::string what;
        int pollsBeforeExit;  // -1: never ends
        int status;
        std::string error;
    } cases[] = {
        {"ends at once with 0", 0, 0, ""},
        {"ends later with 0", 3, 0, ""},
        {"no program for mailto: (xdg-open's 3)", 2, 3, "xdg-open ended with status 3"},
        {"killed", 1, 128 + 9, "xdg-open ended with status 137"},
        {"runs on (waiting for the mail program)", -1, 0, ""},
    };
    for (const Case& c : cases) {
        int polls = 0;
        const auto exited = [&]() -> std::optional<int> {
            if (c.pollsBeforeExit >= 0 && polls++ >= c.pollsBeforeExit) {
                return c.status;
            }
            return std::nullopt;
        };
        const auto started = std::chrono::steady_clock::now();
        const Status verdict = judgeHandler("xdg-open", exited, 200ms, 5ms);
        EXPECT_EQ(verdict.ok(), c.error.empty()) << c.what;
        if (!verdict) {
            EXPECT_EQ(verdict.error().text(), c.error) << c.what;
        }
        if (c.pollsBeforeExit < 0) {
            EXPECT_GE(std::chrono::steady_clock::now() - started, 200ms) << c.what;
        } else {
            EXPECT_LT(std::chrono::steady_clock::now() - started, 200ms) << c.what;
        }
    }
}

// A handler that ends with a failure status: on Linux xdg-open says so at once (status 3
// when no program takes mailto: addresses), and it is a failed ticket; rundll32's status
// says nothing (the shell shows its own message), so on Windows the start counts.
TEST_F(StandinMailHandler, HandlerEndingWithAFailureStatus) {
    standins.exit("xdg-open", 3).exit("rundll32", 3);
    Machine m;
    kv::services::SupportServices services = m.services();
    services.startMailHandler = startMailHandler;
    LogCapture log;
    const TicketOutcome outcome =
        openSupportEmail("mailto:helpdesk@example.com", "en", log.logger(), services);
    ASSERT_TRUE(recordedStart(std::chrono::seconds(30)).has_value());
#ifdef _WIN32
    EXPECT_EQ(outcome.kind, TicketOutcome::Kind::Opened);
#else
    EXPECT_EQ(outcome.kind, TicketOutcome::Kind::HandlerFailed);
    EXPECT_EQ(outcome.cause, "xdg-open ended with status 3");
    ASSERT_EQ(log.records("email_open_error").size(), 1u);
    EXPECT_FALSE(outcome.report.empty());
#endif
}

#ifndef _WIN32
// The limit is the kernel's for one argument: an address of exactly the limit reaches
// xdg-open whole, one byte more cannot be handed over at all.
TEST_F(StandinMailHandler, LongestAddressTheHandlerTakes) {
    ASSERT_EQ(mailHandlerUrlLimit(), 131071u);
    const std::string head = "mailto:helpdesk@example.com?body=";
    const std::string longest = head + std::string(mailHandlerUrlLimit() - head.size(), 'x');
    const Status started = startMailHandler(longest);
    ASSERT_TRUE(started) << started.error().text();
    const std::optional<kv::testsupport::StandinCall> call =
        recordedStart(std::chrono::seconds(30));
    ASSERT_TRUE(call.has_value());
    EXPECT_EQ(call->commandLine(), (std::vector<std::string>{"xdg-open", longest}));

    const Status over = startMailHandler(longest + "x");
    ASSERT_FALSE(over);
    EXPECT_NE(over.error().text().find("Argument list too long"), std::string::npos)
        << over.error().text();
}
#endif

}  // namespace
}  // namespace kv::support_card
