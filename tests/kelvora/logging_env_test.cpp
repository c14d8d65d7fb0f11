/*
 * Checks how logging settings are carried into the process environment. Every variable first gets
 * a recognisable outside value, then applyLoggingEnv runs twice on the same settings, so the test
 * sees both what is replaced and what is left alone.
 */
#include "kelvora/logging_env.h"

#include <cstdlib>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "common/environment.h"

namespace kv::app {
namespace {

const char* const kVariables[] = {
    "LOG_LEVEL",      "LOG_FORMAT", "LOG_OUTPUT", "LOG_FILE_PATH", "LOG_INCLUDE_STACKTRACE",
    "LOG_REDACT_KEYS"};

// Unset and empty both read as nullopt, so a variable that was blanked instead of kept fails the
// comparison with its outside value.
std::optional<std::string> env(const char* name) {
    const char* v = std::getenv(name);
    if (v == nullptr || *v == '\0') {
        return std::nullopt;
    }
    return std::string(v);
}

TEST(ApplyLoggingEnvTest, SetsGivenValuesAndKeepsOutsideOnesForEmptyFields) {
    for (const char* name : kVariables) {
        kv::setEnv(name, std::string("outside-") + name);
    }
    kv::config::LoggingConfig lc;
    lc.Level = "info";
    lc.Format = "json";
    lc.Output = "";
    lc.FilePath = R"(C:\ProgramData\Kelvora\logs\app.log)";
    applyLoggingEnv(lc);

    EXPECT_EQ(env("LOG_LEVEL"), "info") << "replaces an outside debug";
    EXPECT_EQ(env("LOG_FORMAT"), "json");
    EXPECT_EQ(env("LOG_OUTPUT"), "file") << "always set, file when empty";
    EXPECT_EQ(env("LOG_FILE_PATH"), lc.FilePath);
    EXPECT_EQ(env("LOG_INCLUDE_STACKTRACE"), "outside-LOG_INCLUDE_STACKTRACE");
    EXPECT_EQ(env("LOG_REDACT_KEYS"), "outside-LOG_REDACT_KEYS");

    // Level, Format and FilePath stay as they were. The second call must also overwrite what the
    // first one wrote: LOG_OUTPUT goes from "file" to "stdout".
    lc.Output = "stdout";
    lc.IncludeStacktrace = "no";
    lc.RedactKeys = "password, token";
    applyLoggingEnv(lc);
    EXPECT_EQ(env("LOG_OUTPUT"), "stdout");
    EXPECT_EQ(env("LOG_INCLUDE_STACKTRACE"), "no");
    EXPECT_EQ(env("LOG_REDACT_KEYS"), "password, token");
}

}  // namespace
}  // namespace kv::app
