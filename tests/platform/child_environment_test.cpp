// The environment of a started tool: the logger's six settings are withheld, everything
// else goes on in order; names compare without case on Windows only.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/child_environment.h"

namespace kv::platform {
namespace {

TEST(ChildEnvironment, WithholdsTheLoggerSettingsOnly) {
    struct Case {
        const char* entry;
        bool exactCase;   // withheld when names compare exactly (Linux)
        bool ignoreCase;  // withheld when they do not (Windows)
    };
    const Case cases[] = {
        {"LOG_LEVEL=debug", true, true},
        {"LOG_FORMAT=json", true, true},
        {"LOG_OUTPUT=file", true, true},
        {"LOG_FILE_PATH=/tmp/k.log", true, true},
        {"LOG_INCLUDE_STACKTRACE=true", true, true},
        {"LOG_REDACT_KEYS=password", true, true},
        {"LOG_LEVEL=", true, true},  // set, though empty
        {"log_level=debug", false, true},
        {"Log_File_Path=x", false, true},
        {"LOG_LEVELS=debug", false, false},
        {"LOG=debug", false, false},
        {"LOG_OTHER=1", false, false},
        {"PATH=/usr/bin", false, false},
        {"MY_LOG_LEVEL=debug", false, false},
        {"LOG_LEVEL", false, false},  // no "=": not a variable entry
        {"=C:=C:\\work", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isLoggerSetting(c.entry, false), c.exactCase) << c.entry;
        EXPECT_EQ(isLoggerSetting(c.entry, true), c.ignoreCase) << c.entry;
    }
    const std::vector<std::string> all = {"PATH=/bin", "LOG_LEVEL=debug", "HOME=/root",
                                          "LOG_REDACT_KEYS=host", "LANG=C"};
    EXPECT_EQ(childEnvironment(all, false),
              (std::vector<std::string>{"PATH=/bin", "HOME=/root", "LANG=C"}));
    EXPECT_TRUE(childEnvironment({}, true).empty());
}

}  // namespace
}  // namespace kv::platform
