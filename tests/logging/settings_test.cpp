/*
 * Checks how logger settings are read from text: level names, boolean words, comma lists and the
 * environment variables that configFromEnvironment combines into a Config, plus the line format of
 * the standard log. The parsing tests run tables of input and expected value. The environment
 * tests first create an EnvGuard over kLoggerVariables and then set only what they need, so the
 * other settings show their defaults.
 */
#include <gtest/gtest.h>

#include "common/text.h"
#include "logging/config.h"
#include "logging/env_guard.h"
#include "logging/level.h"
#include "logging/stdlog.h"

namespace kv::logging {
namespace {

TEST(LevelTest, LevelStringNamesTheFourLevelsAndInfoForOthers) {
    const struct {
        int level;
        const char* want;
    } cases[] = {{0, "error"}, {1, "warn"}, {2, "info"}, {3, "debug"}, {4, "info"}, {-1, "info"}};
    // Numbers outside 0 to 3, here 4 and -1, read as info.
    for (const auto& c : cases) {
        EXPECT_EQ(levelString(c.level), c.want) << c.level;
    }
}

TEST(LevelTest, ParseLevelTrimsAndIgnoresCase) {
    const struct {
        const char* in;
        Level want;
    } cases[] = {
        {"debug", LevelDebug},    {"DEBUG", LevelDebug},   {"  Warning  ", LevelWarn},
        {" WARNING ", LevelWarn}, {"warn", LevelWarn},     {"WARN\t", LevelWarn},
        {"error", LevelError},    {" Error ", LevelError}, {"info", LevelInfo},
        {"verbose", LevelInfo},   {"", LevelInfo},         {"warnings", LevelInfo},
        {"err", LevelInfo},
    };
    // The whole trimmed word has to match: "warnings" and "err" fall to info although they
    // resemble known names.
    for (const auto& c : cases) {
        EXPECT_EQ(parseLevel(c.in), c.want) << '"' << c.in << '"';
    }
}

TEST(SettingsTest, ParseBoolAcceptsOnlyTheFourTrueWords) {
    const struct {
        const char* in;
        bool want;
    } cases[] = {
        {"Y", true},    {"y", true},     {"1", true},  {" yes ", true}, {"TRUE", true},
        {"True", true}, {"on", false},   {"0", false}, {"no", false},   {"false", false},
        {"", false},    {"yes!", false}, {"2", false}, {"t", false},
    };
    // Words outside the accepted set count as false and not as an error, so "on" and "t" turn a
    // setting off.
    for (const auto& c : cases) {
        EXPECT_EQ(parseBool(c.in), c.want) << '"' << c.in << '"';
    }
}

TEST(SettingsTest, SplitAndTrimKeepsNonEmptyPiecesInOrder) {
    const struct {
        const char* in;
        std::vector<std::string> want;
    } cases[] = {
        {"", {}},
        {",", {}},
        {" , \t,", {}},
        {"a", {"a"}},
        {" Password , ,token ", {"Password", "token"}},
        {"a,,b,", {"a", "b"}},
        {"x y, z", {"x y", "z"}},
    };
    // Pieces are trimmed before the empty ones are dropped, so " , \t," gives nothing, while the
    // space inside "x y" stays.
    for (const auto& c : cases) {
        EXPECT_EQ(splitAndTrim(c.in), c.want) << '"' << c.in << '"';
    }
}

TEST(SettingsTest, NoVariablesGiveTheDefaults) {
    testing::EnvGuard env(testing::kLoggerVariables);
    const Config cfg = configFromEnvironment("kelvora");
    EXPECT_EQ(cfg.Level, LevelInfo);
    EXPECT_EQ(cfg.Format, "text");
    EXPECT_EQ(cfg.Output, "stdout");
    EXPECT_EQ(cfg.FilePath, "");
    EXPECT_EQ(cfg.ActualFilePath, "");
    EXPECT_TRUE(cfg.IncludeStacktrace);
    EXPECT_TRUE(cfg.RedactKeys.empty());
    EXPECT_EQ(cfg.Service, "kelvora");
}

TEST(SettingsTest, VariablesAreParsedAndTextSettingsKeptUnchanged) {
    testing::EnvGuard env(testing::kLoggerVariables);
    env.set("LOG_LEVEL", " Warning ");
    env.set("LOG_FORMAT", "JSON");
    env.set("LOG_OUTPUT", "FILE");
    env.set("LOG_FILE_PATH", " some file.log");
    // Not one of the true words, so it switches off a setting whose default is true.
    env.set("LOG_INCLUDE_STACKTRACE", "on");
    env.set("LOG_REDACT_KEYS", " Password , ,token ");
    const Config cfg = configFromEnvironment("svc");
    EXPECT_EQ(cfg.Level, LevelWarn);
    EXPECT_EQ(cfg.Format, "JSON");
    EXPECT_EQ(cfg.Output, "FILE");
    EXPECT_EQ(cfg.FilePath, " some file.log");
    EXPECT_FALSE(cfg.IncludeStacktrace);
    EXPECT_EQ(cfg.RedactKeys, (std::vector<std::string>{"Password", "token"}));
}

TEST(SettingsTest, EmptyVariablesCountAsUnset) {
    testing::EnvGuard env(testing::kLoggerVariables);
    // Parsed as a value, the empty text would give false; the true expected below shows that the
    // default was kept.
    env.set("LOG_INCLUDE_STACKTRACE", "");
    env.set("LOG_FORMAT", "");
    env.set("LOG_LEVEL", "");
    const Config cfg = configFromEnvironment("kelvora");
    EXPECT_TRUE(cfg.IncludeStacktrace);
    EXPECT_EQ(cfg.Format, "text");
    EXPECT_EQ(cfg.Level, LevelInfo);
}

TEST(StandardLogTest, LineHasLocalDateTimePrefixAndOneLineFeed) {
    const LocalDateTime t{2026, 2, 4, 9, 5, 7};
    EXPECT_EQ(standardLogLine("INFO: x", t), "2026/02/04 09:05:07 INFO: x\n");
    // A message that already ends in a line feed gets no second one. An empty message still has
    // the space after the time.
    EXPECT_EQ(standardLogLine("ends\n", t), "2026/02/04 09:05:07 ends\n");
    EXPECT_EQ(standardLogLine("", t), "2026/02/04 09:05:07 \n");
    EXPECT_EQ(standardLogLine("a", LocalDateTime{1999, 12, 31, 23, 59, 58}),
              "1999/12/31 23:59:58 a\n");
}

}  // namespace
}  // namespace kv::logging
