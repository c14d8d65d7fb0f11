/*
 * Checks a Logger in two ways: against a memory sink with a fixed clock, where whole output lines
 * can be compared, and against real files and standard streams. Fixture passes a Config to the
 * Logger and shares one State with the sink, so each test logs a few records and then reads back
 * the writes and closes. The concurrency test lets several threads share a logger on a real file
 * that rotates. The LoggerFromEnvTest cases set environment variables first and then build the
 * logger, since the variables decide its level, format and output.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <thread>
#include <vector>

#include "common/text.h"
#include "logging/env_guard.h"
#include "logging/log_file.h"
#include "logging/logger.h"
#include "logging/paths.h"

namespace kv::logging {
namespace {

using namespace std::chrono;

// Keeps every write separately and counts closes.
struct MemorySink final : Sink {
    // Shared with the test because the logger takes the sink itself by unique_ptr; the test needs
    // its own handle to see what was written.
    struct State {
        std::vector<std::string> writes;
        int closes = 0;
    };
    explicit MemorySink(std::shared_ptr<State> s) : state(std::move(s)) {}
    // Copies the bytes, since the view need not outlive the call. One element per call means that
    // a record split over two writes would show as two elements.
    void write(std::string_view bytes) override { state->writes.emplace_back(bytes); }
    // A count rather than a flag, so that a second close is noticed.
    void close() override { ++state->closes; }
    std::shared_ptr<State> state;
};

// Half a second past 10:44:48 UTC. The expected lines show it as "48.5Z": the fraction is written
// without trailing zeros.
const TimePoint kNoon = sys_days{year{2026} / February / 24} + hours{10} + minutes{44} +
                        seconds{48} + milliseconds{500};

// Takes the Config by value so that it can fill in a service name before moving it into the
// logger.
struct Fixture {
    explicit Fixture(Config cfg) : state(std::make_shared<MemorySink::State>()) {
        // Lets a test pass a plain Config{} and still expect "service=kelvora" in the line.
        if (cfg.Service.empty()) {
            cfg.Service = "kelvora";
        }
        logger = std::make_unique<Logger>(std::move(cfg), std::make_unique<MemorySink>(state),
                                          [] { return kNoon; });
    }
    const std::vector<std::string>& lines() const { return state->writes; }
    // A bad index or malformed JSON throws, which GoogleTest reports as a failure of the test. The
    // line feed at the end of the record is white space to the parser.
    nlohmann::json json(std::size_t i) const { return nlohmann::json::parse(lines().at(i)); }

    // Declared before logger, so it is built first and is already set when the constructor hands
    // it to the sink.
    std::shared_ptr<MemorySink::State> state;
    std::unique_ptr<Logger> logger;
};

Config jsonConfig() {
    Config cfg;
    cfg.Format = "json";
    return cfg;
}

// The comparison of the whole line fixes the field order and the quoting: the message holds spaces
// and is quoted, the single words are not.
TEST(LoggerTest, InfoWritesOneTextLineInOneWrite) {
    Fixture f{Config{}};
    f.logger->Info("app_start", {{"message", "Kelvora starting UI"}}, "req-1");
    ASSERT_EQ(f.lines().size(), 1u);
    EXPECT_EQ(f.lines()[0],
              "2026-02-24T10:44:48.5Z level=info service=kelvora request_id=req-1 "
              "event=app_start message=\"Kelvora starting UI\"\n");
}

// A random UUID has 32 hex digits and 4 hyphens, hence 36 characters. Index 14 is the first digit
// of the third group (8 + 1 + 4 + 1), which holds the version, 4.
TEST(LoggerTest, MissingRequestIdGetsAFreshOnePerRecord) {
    Fixture f{jsonConfig()};
    f.logger->Info("a");
    f.logger->Info("b");
    ASSERT_EQ(f.lines().size(), 2u);
    const std::string id0 = f.json(0).at("request_id");
    const std::string id1 = f.json(1).at("request_id");
    EXPECT_EQ(id0.size(), 36u);
    EXPECT_EQ(id0[14], '4');
    EXPECT_NE(id0, id1);
}

// Each row lists the levels that must reach the sink, in call order. The debug row equals the info
// row because the test logs nothing at debug level.
TEST(LoggerTest, LevelFiltering) {
    const struct {
        Level level;
        std::vector<std::string> written;
    } cases[] = {
        {LevelError, {"error"}},
        {LevelWarn, {"warn", "error"}},
        {LevelInfo, {"info", "warn", "error"}},
        {LevelDebug, {"info", "warn", "error"}},
    };
    for (const auto& c : cases) {
        Config cfg;
        cfg.Level = c.level;
        Fixture f{cfg};
        f.logger->Info("i");
        f.logger->Warn("w", {{"file", "kelvora.ini"}});
        f.logger->Error("e", nullptr);
        const auto lines = f.lines();
        ASSERT_EQ(lines.size(), c.written.size()) << c.level;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            // The spaces on both sides make the whole field match, not just the start of a longer
            // level name.
            EXPECT_NE(lines[i].find(" level=" + c.written[i] + " "), std::string::npos) << lines[i];
        }
    }
}

TEST(LoggerTest, ErrorAddsErrorTextAndStackTraceWhenEnabled) {
    const kv::Error cause("access denied");
    // The "%w" is replaced by the text of the cause, which gives "Win32_DiskDrive: access denied".
    const kv::Error err = kv::Error::wrap("Win32_DiskDrive: %w", cause);
    for (bool withTrace : {true, false}) {
        Config cfg = jsonConfig();
        cfg.IncludeStacktrace = withTrace;
        Fixture f{cfg};
        f.logger->Error("hwconfig_disks", &err, {{"attempt", 2}});
        ASSERT_EQ(f.lines().size(), 1u);
        const auto j = f.json(0);
        EXPECT_EQ(j.at("level"), "error");
        EXPECT_EQ(j.at("error"), "Win32_DiskDrive: access denied");
        EXPECT_EQ(j.at("attempt"), 2);
        // With the option off the key is missing altogether, not present with an empty value.
        EXPECT_EQ(j.contains("stacktrace"), withTrace);
        if (withTrace) {
            EXPECT_FALSE(j.at("stacktrace").get<std::string>().empty());
        }
    }
}

// A null error pointer is a valid argument: the record is still written at error level. Stack
// traces are on in the default Config, so the missing one here is due to the null pointer.
TEST(LoggerTest, ErrorWithoutErrorValueHasNoErrorFields) {
    Fixture f{jsonConfig()};
    f.logger->Error("email_no_address", nullptr);
    ASSERT_EQ(f.lines().size(), 1u);
    const auto j = f.json(0);
    EXPECT_EQ(j.at("level"), "error");
    EXPECT_EQ(j.at("event"), "email_no_address");
    EXPECT_FALSE(j.contains("error"));
    EXPECT_FALSE(j.contains("stacktrace"));
}

TEST(LoggerTest, StackTraceInTextFormatStaysOnOneLine) {
    Fixture f{Config{}};
    const kv::Error err("boom");
    f.logger->Error("failed", &err);
    ASSERT_EQ(f.lines().size(), 1u);
    const std::string& line = f.lines()[0];
    // The first line feed must also be the last character, so the trace cannot bring a raw line
    // break into the record.
    EXPECT_EQ(line.find('\n'), line.size() - 1);
    EXPECT_NE(line.find(" error=\"boom\""), std::string::npos);
    EXPECT_NE(line.find(" stacktrace=\""), std::string::npos);
}

// The caller's value takes the place of the fixed one, at the same position in the line. Comparing
// the full text line also proves that no second "level=" or "event=" follows; a parsed JSON object
// could not show a repeated key.
TEST(LoggerTest, CallerFieldReplacesFixedFieldOnce) {
    Fixture text{Config{}};
    text.logger->Info("x", {{"level", "custom"}, {"event", "renamed"}}, "r");
    ASSERT_EQ(text.lines().size(), 1u);
    EXPECT_EQ(text.lines()[0],
              "2026-02-24T10:44:48.5Z level=custom service=kelvora request_id=r event=renamed\n");

    Fixture json{jsonConfig()};
    json.logger->Info("x", {{"level", "custom"}});
    EXPECT_EQ(json.json(0).at("level"), "custom");
}

TEST(LoggerTest, RedactsConfiguredKeys) {
    Config cfg = jsonConfig();
    // Keys match without regard to case or surrounding spaces, but only as a whole: " Password "
    // covers "PASSWORD" and leaves "password_hint" readable. The empty entry must not make other
    // keys match.
    cfg.RedactKeys = {" Password ", "", "token"};
    Fixture f{cfg};
    f.logger->Info("login",
                   {{"password", "a"}, {"PASSWORD", "b"}, {"Token", "c"}, {"password_hint", "d"}});
    const auto j = f.json(0);
    EXPECT_EQ(j.at("password"), "***REDACTED***");
    EXPECT_EQ(j.at("PASSWORD"), "***REDACTED***");
    EXPECT_EQ(j.at("Token"), "***REDACTED***");
    EXPECT_EQ(j.at("password_hint"), "d");
}

TEST(LoggerTest, JsonFormatInAnyCaseAndMarshalErrorLine) {
    Config cfg;
    cfg.Format = "JSON";
    Fixture f{cfg};
    f.logger->Info("dns_check", {{"host", "a<b"}}, "r");
    f.logger->Info("dns_check", {{"bad", std::nan("")}}, "r");
    ASSERT_EQ(f.lines().size(), 2u);
    EXPECT_EQ(f.lines()[0],
              "{\"event\":\"dns_check\",\"host\":\"a\\u003cb\",\"level\":\"info\","
              "\"request_id\":\"r\",\"service\":\"kelvora\","
              "\"timestamp\":\"2026-02-24T10:44:48.5Z\"}\n");
    // JSON has no way to write NaN, so the record is not lost but falls back to a text line. That
    // line keeps the fixed fields, drops the caller's and gives the reason in marshal_error.
    EXPECT_EQ(f.lines()[1],
              "2026-02-24T10:44:48.5Z level=info service=kelvora request_id=r event=dns_check "
              "marshal_error=\"no JSON number for NaN\"\n");
}

TEST(LoggerTest, SyncClosesOnceAndDropsLaterRecords) {
    Fixture f{Config{}};
    f.logger->Info("before");
    f.logger->Sync();
    EXPECT_EQ(f.state->closes, 1);
    f.logger->Info("after");
    f.logger->Error("after", nullptr);
    f.logger->Sync();
    // Still one after the second Sync: closing again has no effect on the sink.
    EXPECT_EQ(f.state->closes, 1);
    EXPECT_EQ(f.lines().size(), 1u);
}

TEST(LoggerTest, ConcurrentWritersNeverInterleaveLines) {
    testing::ScratchDir dir;
    const std::string path = dir.str("concurrent.log");
    auto sink = tryOpenLogFile(path);
    ASSERT_TRUE(sink.ok()) << sink.error().text();
    Config cfg = jsonConfig();
    cfg.Service = "kelvora";
    Logger logger(cfg, std::move(sink).value());

    constexpr int kThreads = 8;
    constexpr int kPerThread = 150;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The thread number is captured by value because the loop goes on changing t. The logger
        // is captured by reference and outlives the threads, which are joined below.
        threads.emplace_back([&logger, t] {
            // Long lines (about 16 KB) so that a torn or mixed write would show.
            const std::string payload(16000, static_cast<char>('a' + t));
            for (int i = 0; i < kPerThread; ++i) {
                logger.Info("ping_cycle", {{"thread", t}, {"seq", i}, {"payload", payload}});
            }
        });
    }
    // All writers must finish before Sync, since records logged after it are dropped and the count
    // at the end would fall short.
    for (auto& th : threads) {
        th.join();
    }
    logger.Sync();

    // About 19 MB: the file was rotated once at its 10 MB bound, and no record was lost,
    // torn or written twice across the two files.
    ASSERT_TRUE(std::filesystem::exists(path + ".1"));
    EXPECT_FALSE(std::filesystem::exists(path + ".2"));
    // The rotated file holds the older records, so it goes first; the other way round, the
    // sequence check below would fail.
    const std::string content = testing::readFile(path + ".1") + testing::readFile(path);
    ASSERT_FALSE(content.empty());
    ASSERT_EQ(content.back(), '\n');
    // Holds the seq expected next from each thread. After 0 and 1 from a thread, a 3 fails against
    // the expected 2, and so does a repeated 1.
    std::vector<int> next(kThreads, 0);
    int count = 0;
    for (std::string_view line : kv::splitLines(content)) {
        ASSERT_FALSE(line.empty());
        ASSERT_NE(line.back(), '\r');
        // The last argument turns exceptions off, so a torn line gives a discarded value and the
        // failure message can name its number.
        const auto j = nlohmann::json::parse(line, nullptr, false);
        ASSERT_FALSE(j.is_discarded()) << "line " << count << " is not one JSON object";
        const int t = j.at("thread");
        // The range is checked before t is used as an index into next.
        ASSERT_GE(t, 0);
        ASSERT_LT(t, kThreads);
        EXPECT_EQ(j.at("seq").get<int>(), next[t]++);  // each writer's records in order
        EXPECT_EQ(j.at("payload").get<std::string>(),
                  std::string(16000, static_cast<char>('a' + t)));
        ++count;
    }
    // 8 threads with 150 records each make 1200. This also catches records missing at the end of a
    // thread's run, which leave no gap in seq.
    EXPECT_EQ(count, kThreads * kPerThread);
}

TEST(LoggerFromEnvTest, DefaultsWriteTextToStandardOutput) {
    testing::EnvGuard env(testing::kLoggerVariables);
    auto logger = NewLoggerFromEnv("kelvora");
    ASSERT_TRUE(logger.ok());
    const Config& cfg = (*logger)->config();
    EXPECT_EQ(cfg.Level, LevelInfo);
    EXPECT_EQ(cfg.Format, "text");
    EXPECT_EQ(cfg.Output, "stdout");
    EXPECT_TRUE(cfg.IncludeStacktrace);
    // Empty because the output is not a file.
    EXPECT_EQ((*logger)->ActualLogPath(), "");

    ::testing::internal::CaptureStdout();
    (*logger)->Info("app_start", {{"message", "Kelvora starting UI"}});
    (*logger)->Sync();
    const std::string out = ::testing::internal::GetCapturedStdout();
    // The time and the request id differ from run to run, so the parts around them are matched
    // separately.
    EXPECT_NE(out.find(" level=info service=kelvora request_id="), std::string::npos) << out;
    EXPECT_NE(out.find(" event=app_start message=\"Kelvora starting UI\"\n"), std::string::npos)
        << out;
}

TEST(LoggerFromEnvTest, JsonFileFromVariables) {
    testing::EnvGuard env(testing::kLoggerVariables);
    testing::ScratchDir dir;
    const std::string path = dir.str("logs/kelvora.log");
    env.set("LOG_OUTPUT", "file");
    env.set("LOG_FORMAT", "json");
    env.set("LOG_FILE_PATH", path);
    // The level is read without regard to case or outer spaces, and "warning" counts as warn: the
    // info record below is dropped and the error record is kept.
    env.set("LOG_LEVEL", " Warning ");
    auto logger = NewLoggerFromEnv("kelvora");
    ASSERT_TRUE(logger.ok());
    EXPECT_EQ((*logger)->ActualLogPath(), path);
    (*logger)->Info("dropped_at_warn");
    (*logger)->Error("app_failed", nullptr, {{"message", "x"}});
    (*logger)->Sync();
    (*logger)->Error("after_sync", nullptr);

    const std::string content = testing::readFile(dir.path() / "logs" / "kelvora.log");
    const auto lines = kv::splitLines(content);
    // One line remains of three calls: the first fell to the level, the last came after Sync.
    ASSERT_EQ(lines.size(), 1u) << content;
    const auto j = nlohmann::json::parse(lines[0]);
    EXPECT_EQ(j.at("event"), "app_failed");
    EXPECT_EQ(j.at("service"), "kelvora");
}

TEST(LoggerFromEnvTest, FallbackNoteGoesToStandardErrorAsOneStandardLogLine) {
    testing::EnvGuard env(testing::kLoggerVariables);
    testing::ScratchDir dir;
    const std::string blocker = dir.write("readonly", "x");
    const char sep = nativePathStyle().separator;
    // The parent of this path is a regular file, so the log folder cannot be made and the logger
    // has to use the folder under LOCALAPPDATA.
    const std::string primary = blocker + sep + "app.log";
    env.set("LOG_OUTPUT", "file");
    env.set("LOG_FILE_PATH", primary);
    env.set("LOCALAPPDATA", dir.str("appdata"));

    ::testing::internal::CaptureStderr();
    // The note is written while the logger is being built, so the capture has to enclose this
    // call.
    auto logger = NewLoggerFromEnv("kelvora");
    const std::string err = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(logger.ok());
    const std::string fallback =
        dir.str("appdata") + sep + "Kelvora" + sep + "logs" + sep + "app.log";
    EXPECT_EQ((*logger)->ActualLogPath(), fallback);
    const auto lines = kv::splitLines(err);
    ASSERT_EQ(lines.size(), 1u) << err;
    EXPECT_TRUE(testing::hasStandardLogPrefix(lines[0])) << err;
    // The first 20 characters are the prefix checked just above; the rest must match exactly, with
    // the primary path quoted and the fallback path bare.
    EXPECT_EQ(lines[0].substr(20), "INFO: primary log path " + kv::quote(primary) +
                                       " not writable, using fallback: " + fallback);
    EXPECT_EQ(err.back(), '\n');
    EXPECT_EQ(err.find('\r'), std::string::npos);
    (*logger)->Info("app_start");
    (*logger)->Sync();
    EXPECT_NE(testing::readFile(dir.path() / "appdata" / "Kelvora" / "logs" / "app.log")
                  .find(" event=app_start\n"),
              std::string::npos);
}

}  // namespace
}  // namespace kv::logging
