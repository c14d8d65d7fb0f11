// The mail handler started for real: a stand-in under the handler's name, first on the
// search path, records how it was started. The address arrives as one argument, and its
// body gives back the report byte for byte.

#include "helpdesk/mail_handler.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include <gtest/gtest.h>

#include "support/build_paths.h"

#include "common/environment.h"
#include "common/text.h"
#include "helpdesk/support_email.h"
#include "helpdesk/url.h"
#include "report_fixture.h"
#include "support/log_capture.h"

namespace kv::helpdesk {
namespace {

using kv::testing::LogCapture;
using kv::testsupport::nativePath;
using testing::Machine;

#ifdef _WIN32
constexpr char kPathSeparator = ';';
#else
constexpr char kPathSeparator = ':';
#endif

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
    void SetUp() override {
        savedPath_ = getEnv("PATH");
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        logPath_ = std::string(HELPDESK_STANDIN_DIR) + "/" + name + ".log";
        std::filesystem::remove(logPath_);
        setEnv("KV_FAKE_LOG", nativePath(logPath_));
        usePath(nativePath(HELPDESK_STANDIN_DIR) + kPathSeparator + savedPath_);
    }
    void TearDown() override { setEnv("PATH", savedPath_); }

    void usePath(const std::string& path) { setEnv("PATH", path); }

    // The stand-in's record of its start (its name, then each argument), once it has
    // written it; the handler is not waited for, so it may still be starting.
    std::vector<std::string> recordedStart(std::chrono::seconds timeout) const {
        const auto until = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < until) {
            std::ifstream in(logPath_, std::ios::binary);
            std::string text((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
            if (!text.empty() && text.back() == '\n') {
                text.pop_back();
                std::vector<std::string> fields;
                for (std::string_view f : splitAll(text, "\t")) {
                    fields.emplace_back(f);
                }
                return fields;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return {};
    }

  private:
    std::string savedPath_;
    std::string logPath_;
};

TEST_F(StandinMailHandler, ReceivesTheAddressAsOneArgumentWithTheReportAsBody) {
    Machine m;
    m.device.Hostname = "PC 0142";  // a blank in the subject as well
    SupportServices services = m.services();
    services.startMailHandler = startMailHandler;
    LogCapture log;
    openSupportEmail("mailto:helpdesk@example.com", "en", log.logger(), services);
    auto opened = log.records("email_opened");
    ASSERT_EQ(opened.size(), 1u) << "not opened: " << log.lines("email_open_error").size();
    const std::string url = opened[0]["url"];

    const std::vector<std::string> start = recordedStart(std::chrono::seconds(30));
#ifdef _WIN32
    EXPECT_EQ(start, (std::vector<std::string>{"rundll32", "url.dll,FileProtocolHandler", url}));
#else
    EXPECT_EQ(start, (std::vector<std::string>{"xdg-open", url}));
#endif
    ASSERT_FALSE(start.empty());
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
    usePath(nativePath(std::string(HELPDESK_STANDIN_DIR) + "/no-such-folder"));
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
    EXPECT_TRUE(recordedStart(std::chrono::seconds(1)).empty());
}

}  // namespace
}  // namespace kv::helpdesk
