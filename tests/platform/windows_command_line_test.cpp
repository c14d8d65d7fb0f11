// Quoting of Windows command lines: the text for typical arguments, and on Windows the
// round trip through the system's own splitter.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/windows_command_line.h"

#ifdef _WIN32
#include <windows.h>
// after windows.h
#include <shellapi.h>

#include "platform/windows_text.h"
#endif

namespace kv::platform {
namespace {

// A space, a tab, a quote or an empty argument brings the quotes in. Without them an empty
// argument would leave no trace on the line, and the ones after it would move up a place.
TEST(QuoteWindowsArg, Table) {
    struct Case {
        std::string arg;
        std::string quoted;
    };
    const Case cases[] = {
        {"plain", "plain"},
        {"", "\"\""},
        {"a b", "\"a b\""},
        {"tab\there", "\"tab\there\""},
        {"a\"b", "\"a\\\"b\""},
        {"C:\\dir\\file", "C:\\dir\\file"},      // backslashes without quote stay
        {"C:\\my dir\\", "\"C:\\my dir\\\\\""},  // trailing backslash doubled before the quote
        {"a\\\"b", "\"a\\\\\\\"b\""},            // backslash before quote: 2n+1
        {"x\\\\", "x\\\\"},                      // nothing to quote: untouched
        {"/status", "/status"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(quoteWindowsArg(c.arg), c.quoted) << c.arg;
    }
}

// The program is quoted even when it has no space, as "p" shows, while "/status" stays bare.
TEST(BuildWindowsCommandLine, ProgramQuotedArgumentsJoined) {
    EXPECT_EQ(buildWindowsCommandLine("C:\\Windows\\System32\\dsregcmd.exe", {"/status"}),
              "\"C:\\Windows\\System32\\dsregcmd.exe\" /status");
    EXPECT_EQ(buildWindowsCommandLine("C:\\Program Files\\x.exe", {"", "a b"}),
              "\"C:\\Program Files\\x.exe\" \"\" \"a b\"");
    EXPECT_EQ(buildWindowsCommandLine("p", {}), "\"p\"");
}

#ifdef _WIN32
TEST(BuildWindowsCommandLine, RoundTripThroughCommandLineToArgvW) {
    // The last literal is split before the "e" because a hex escape takes in every hex digit that
    // follows: \x9Fe would be one escape.
    const std::vector<std::string> args = {
        "",
        " ",
        "a b",
        "\"",
        "\"\"",
        "a\"b",
        "\\",
        "\\\\",
        "a\\",
        "a\\\\",
        "a\\\"b",
        "\\\\\"",
        "C:\\Program Files\\",
        "x \\\" y",
        "\t",
        "Gr\xC3\xBC\xC3\x9F"
        "e \xE2\x9C\x93",
    };
    std::wstring line = toWide(buildWindowsCommandLine("C:\\some dir\\prog.exe", args));
    int count = 0;
    // The array and its strings are one block freed with LocalFree, so argv is read to the end
    // before that.
    wchar_t** argv = ::CommandLineToArgvW(line.c_str(), &count);
    ASSERT_NE(argv, nullptr);
    std::vector<std::string> back;
    // Index 0 is the program, which args does not hold, so the copy starts at 1.
    for (int i = 1; i < count; ++i) {
        back.push_back(fromWide(argv[i]));
    }
    EXPECT_EQ(fromWide(argv[0]), "C:\\some dir\\prog.exe");
    ::LocalFree(argv);
    EXPECT_EQ(back, args);
}
#endif

}  // namespace
}  // namespace kv::platform
