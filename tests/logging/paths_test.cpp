/*
 * Checks the path helpers on strings alone. joinPath, dirName and baseName take the path style as
 * an argument, so the Windows and Unix rows both run on every platform. The default and user
 * profile lookups depend on environment variables and the native style, so their tests set and
 * unset variables step by step, and the order of those steps decides which rule is being checked.
 */
#include <gtest/gtest.h>

#include "logging/env_guard.h"
#include "logging/paths.h"

namespace kv::logging {
namespace {

// Joining also cleans: "." goes away and ".." removes the part before it, so "C:\a\.\b\.." with
// "c" gives "C:\a\c". A ".." at the start of a relative path stays, one at the root is dropped,
// and empty parts add no separator. Windows style turns "/" into "\", while in Unix style a
// backslash is an ordinary character.
TEST(PathsTest, JoinUsesTheStyleSeparatorAndCleans) {
    const struct {
        PathStyle style;
        std::vector<std::string> parts;
        const char* want;
    } cases[] = {
        {kWindowsPaths,
         {"C:\\ProgramData", "Kelvora", "logs", "app.log"},
         "C:\\ProgramData\\Kelvora\\logs\\app.log"},
        {kWindowsPaths,
         {"C:\\Users\\ann\\AppData\\Local\\", "Kelvora", "logs", "a.log"},
         "C:\\Users\\ann\\AppData\\Local\\Kelvora\\logs\\a.log"},
        {kWindowsPaths, {"C:/Data", "Kelvora"}, "C:\\Data\\Kelvora"},
        {kWindowsPaths, {"\\\\srv\\share", "logs"}, "\\\\srv\\share\\logs"},
        {kWindowsPaths, {"C:\\a\\.\\b\\..", "c"}, "C:\\a\\c"},
        {kWindowsPaths, {"", "x"}, "x"},
        {kUnixPaths, {"/home/ann", ".local", "share", "Kelvora"}, "/home/ann/.local/share/Kelvora"},
        {kUnixPaths, {"/var//log/", "app.log"}, "/var/log/app.log"},
        {kUnixPaths, {"a\\b", "c"}, "a\\b/c"},
        {kUnixPaths, {"../x", "..", "y"}, "../y"},
        {kUnixPaths, {"/..", "y"}, "/y"},
        {kUnixPaths, {"", ""}, ""},
    };
    for (const auto& c : cases) {
        std::string got;
        // The calls pass braced lists, whose length is fixed at compile time, so each number of
        // parts needs its own case. A row with another number stops the test.
        switch (c.parts.size()) {
            case 2:
                got = joinPath({c.parts[0], c.parts[1]}, c.style);
                break;
            case 3:
                got = joinPath({c.parts[0], c.parts[1], c.parts[2]}, c.style);
                break;
            case 4:
                got = joinPath({c.parts[0], c.parts[1], c.parts[2], c.parts[3]}, c.style);
                break;
            default:
                FAIL() << "table rows hold 2 to 4 parts";
        }
        EXPECT_EQ(got, c.want) << c.parts[0];
    }
}

// A path without a folder gives ".", and so does an empty one for both functions. A trailing
// separator ends the folder part but is ignored for the name, so "logs/" gives "logs" twice. The
// root of a drive or share keeps its separator, as "C:" alone would mean the current folder on
// that drive.
TEST(PathsTest, DirAndBaseName) {
    const struct {
        PathStyle style;
        const char* path;
        const char* dir;
        const char* base;
    } cases[] = {
        {kUnixPaths, "/var/log/app.log", "/var/log", "app.log"},
        {kUnixPaths, "kelvora.log", ".", "kelvora.log"},
        {kUnixPaths, "/app.log", "/", "app.log"},
        {kUnixPaths, "logs/", "logs", "logs"},
        {kUnixPaths, "", ".", "."},
        {kUnixPaths, "/", "/", "/"},
        {kWindowsPaths, "C:\\ProgramData\\Kelvora\\logs\\app.log", "C:\\ProgramData\\Kelvora\\logs",
         "app.log"},
        {kWindowsPaths, "C:\\app.log", "C:\\", "app.log"},
        {kWindowsPaths, "D:/x/y.log", "D:\\x", "y.log"},
        {kWindowsPaths, "\\\\srv\\share\\k.log", "\\\\srv\\share\\", "k.log"},
        {kWindowsPaths, "k.log", ".", "k.log"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dirName(c.path, c.style), c.dir) << c.path;
        EXPECT_EQ(baseName(c.path, c.style), c.base) << c.path;
    }
}

// Native paths: "\" on Windows, "/" elsewhere.
std::string native(std::initializer_list<std::string_view> parts) {
    std::string out;
    for (std::string_view p : parts) {
        // Joins without any cleaning, so the expected values do not depend on joinPath.
        if (!out.empty()) {
            out += nativePathStyle().separator;
        }
        out += p;
    }
    return out;
}

TEST(PathsTest, DefaultLogFilePathFollowsProgramData) {
    testing::EnvGuard env(testing::kLoggerVariables);
    // Without PROGRAMDATA the result is a bare file name, relative to the working directory.
    EXPECT_EQ(defaultLogFilePath(), "kelvora.log");
    const std::string root = nativePathStyle().windows ? "C:\\ProgramData" : "/srv/data";
    env.set("PROGRAMDATA", root);
    EXPECT_EQ(defaultLogFilePath(), native({root, "Kelvora", "logs", "app.log"}));
    // Spelled out in full, so this check does not rest on the native helper.
    if (nativePathStyle().windows) {
        EXPECT_EQ(defaultLogFilePath(), "C:\\ProgramData\\Kelvora\\logs\\app.log");
    }
}

// The order is LOCALAPPDATA, USERPROFILE, HOME, then the temporary folder. All three variables are
// set at first, and each unset uncovers the next rule.
TEST(PathsTest, UserProfileLogFilePathTakesTheFirstRuleThatApplies) {
    const bool win = nativePathStyle().windows;
    const std::string local = win ? "C:\\Users\\ann\\AppData\\Local" : "/la";
    const std::string profile = win ? "C:\\Users\\ann" : "/up";
    const std::string home = "/home/ann";

    testing::EnvGuard env(testing::kLoggerVariables);
    env.set("LOCALAPPDATA", local);
    env.set("USERPROFILE", profile);
    env.set("HOME", home);
    EXPECT_EQ(userProfileLogFilePath("app.log"), native({local, "Kelvora", "logs", "app.log"}));
    // An empty file name is replaced by "kelvora.log".
    EXPECT_EQ(userProfileLogFilePath(""), native({local, "Kelvora", "logs", "kelvora.log"}));

    env.unset("LOCALAPPDATA");
    // The folder name changes with the rule: ".kelvora" right under the profile, "Kelvora" in the
    // other places.
    EXPECT_EQ(userProfileLogFilePath("app.log"), native({profile, ".kelvora", "logs", "app.log"}));

    env.unset("USERPROFILE");
    if (win) {
        // The home lookup on Windows is the profile folder, now unset: temporary folder.
        EXPECT_EQ(userProfileLogFilePath("app.log"),
                  native({tempDir(), "Kelvora", "logs", "app.log"}));
    } else {
        // Outside Windows HOME still applies, with ".local/share" below it; only once it is unset
        // does TMPDIR decide.
        EXPECT_EQ(userProfileLogFilePath("app.log"), "/home/ann/.local/share/Kelvora/logs/app.log");
        env.unset("HOME");
        env.set("TMPDIR", "/scratch");
        EXPECT_EQ(userProfileLogFilePath("app.log"), "/scratch/Kelvora/logs/app.log");
    }
}

}  // namespace
}  // namespace kv::logging
