// What start-up says on standard error and in the log about the configuration.
#include "kelvora/config_report.h"

#include <gtest/gtest.h>

namespace kv::app {
namespace {

using kv::config::ConfigProblem;
using kv::logging::Fields;

// Each row feeds configReport a load status, the refused values and the redaction keys, then
// compares both outputs. Lines and records need not match in number: a failed load gives two lines
// but a single record, while two refused values give two of each.
TEST(ConfigReportTest, LinesAndRecords) {
    // The message already names the file, so the expected line adds only "failed to load config: "
    // before it, while the record carries the file in a field of its own as well.
    const Error syntax("kelvora.ini: line 3: unclosed section header: \"[logging\"", "ini_syntax");
    // In order: the key with its section, the value that was refused, and the value used in its
    // place. The last two end up as "value" and "used" in the record.
    const std::vector<ConfigProblem> problems = {{"[global] language", "klingon", "en"},
                                                 {"[logging] output", "printer", "stdout"}};
    // The two syntax error rows differ only in redactKeys. With none, the second line says that no
    // keys are redacted; with "password" and "token" it names LOG_REDACT_KEYS and lists both,
    // joined by ", ". The record's "redaction" field repeats that wording without the part about
    // the defaults.
    const struct {
        const char* name;
        Status loaded;
        std::vector<ConfigProblem> problems;
        std::vector<std::string> redactKeys;
        std::vector<std::string> lines;
        std::vector<Fields> records;
    } cases[] = {
        {"clean", Status(), {}, {}, {}, {}},
        // The file's redact_keys were not read: the log masks nothing, and says so.
        {"syntax_error",
         syntax,
         {},
         {},
         {"failed to load config: " + syntax.text(),
          "using the built-in defaults; no keys are redacted"},
         {{{"file", "kelvora.ini"},
           {"error", syntax.text()},
           {"redaction", "no keys are redacted"}}}},
        {"syntax_error_keys_from_environment",
         syntax,
         {},
         {"password", "token"},
         {"failed to load config: " + syntax.text(),
          "using the built-in defaults; only the keys of LOG_REDACT_KEYS are redacted: "
          "password, token"},
         {{{"file", "kelvora.ini"},
           {"error", syntax.text()},
           {"redaction", "only the keys of LOG_REDACT_KEYS are redacted: password, token"}}}},
        {"values_not_allowed",
         Status(),
         problems,
         {},
         {"config: [global] language = \"klingon\" is not allowed; using \"en\"",
          "config: [logging] output = \"printer\" is not allowed; using \"stdout\""},
         {{{"file", "kelvora.ini"},
           {"key", "[global] language"},
           {"value", "klingon"},
           {"used", "en"}},
          {{"file", "kelvora.ini"},
           {"key", "[logging] output"},
           {"value", "printer"},
           {"used", "stdout"}}}},
    };
    for (const auto& c : cases) {
        const ConfigReport report = configReport("kelvora.ini", c.loaded, c.problems, c.redactKeys);
        // Whole vectors are compared, so an extra line, a missing one or a changed order fails
        // too; the clean row therefore proves that nothing is said when nothing is wrong.
        EXPECT_EQ(report.standardError, c.lines) << c.name;
        EXPECT_EQ(report.records, c.records) << c.name;
    }
}

}  // namespace
}  // namespace kv::app
