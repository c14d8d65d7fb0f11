#include <gtest/gtest.h>

#include <filesystem>

#include "common/text.h"
#include "logging/env_guard.h"
#include "logging/log_file.h"
#include "logging/paths.h"

namespace kv::logging {
namespace {

namespace fs = std::filesystem;

TEST(LogFileTest, CreatesMissingFoldersAndWritesBytesUnchanged) {
    testing::ScratchDir dir;
    const std::string path = dir.str("a/b/c/app.log");
    auto opened = tryOpenLogFile(path);
    ASSERT_TRUE(opened.ok()) << opened.error().text();
    opened.value()->write("one\n");
    opened.value()->write("two\n");
    opened.value()->close();
    opened.value()->write("after close\n");  // ignored
    // Byte for byte: no carriage return before the line feed.
    EXPECT_EQ(testing::readFile(dir.path() / "a/b/c/app.log"), "one\ntwo\n");
    EXPECT_TRUE(fs::is_directory(dir.path() / "a/b/c"));
}

TEST(LogFileTest, AppendsToAnExistingFileAndNeverTruncates) {
    testing::ScratchDir dir;
    const std::string path = dir.makeFile("app.log", "earlier line\n");
    for (const char* line : {"first\n", "second\n"}) {
        auto opened = tryOpenLogFile(path);
        ASSERT_TRUE(opened.ok()) << opened.error().text();
        opened.value()->write(line);
    }  // the sink closes the file when it goes away
    EXPECT_EQ(testing::readFile(dir.path() / "app.log"), "earlier line\nfirst\nsecond\n");
}

TEST(LogFileTest, PermissionBitsAreAtMostFolder0755File0644) {
    if (nativePathStyle().windows) {
        GTEST_SKIP() << "no permission bits on Windows";
    }
    testing::ScratchDir dir;
    auto opened = tryOpenLogFile(dir.str("logs/app.log"));
    ASSERT_TRUE(opened.ok());
    const auto dirPerms = fs::status(dir.path() / "logs").permissions();
    const auto filePerms = fs::status(dir.path() / "logs/app.log").permissions();
    EXPECT_EQ(dirPerms & ~static_cast<fs::perms>(0755), fs::perms::none);
    EXPECT_EQ(filePerms & ~static_cast<fs::perms>(0644), fs::perms::none);
    EXPECT_NE(dirPerms & fs::perms::owner_all, fs::perms::none);
    EXPECT_NE(filePerms & fs::perms::owner_write, fs::perms::none);
}

TEST(LogFileTest, FolderUnderARegularFileFailsWithCreateLogDir) {
    // A "%w" in the path is text like any other: the message keeps it and the cause.
    for (const char* name : {"blocker", "100%w"}) {
        SCOPED_TRACE(name);
        testing::ScratchDir dir;
        const std::string blocker = dir.makeFile(name);
        const std::string logDir = blocker + nativePathStyle().separator + "logs";
        const std::string path = logDir + nativePathStyle().separator + "app.log";
        auto opened = tryOpenLogFile(path);
        ASSERT_FALSE(opened.ok());
        const std::string want = "create log dir " + kv::quote(logDir) + ": mkdir ";
        EXPECT_EQ(opened.error().text().substr(0, want.size()), want) << opened.error().text();
        ASSERT_NE(opened.error().cause(), nullptr);
        EXPECT_NE(opened.error().cause()->text().find("mkdir "), std::string::npos);
        EXPECT_EQ(opened.error().text(),
                  "create log dir " + kv::quote(logDir) + ": " + opened.error().cause()->text());
    }
}

TEST(LogFileTest, PathThatIsAFolderFailsWithOpenLogFile) {
    testing::ScratchDir dir;
    fs::create_directories(dir.path() / "taken");
    const std::string path = dir.str("taken");
    auto opened = tryOpenLogFile(path);
    ASSERT_FALSE(opened.ok());
    const std::string want = "open log file " + kv::quote(path) + ": open " + path + ": ";
    EXPECT_EQ(opened.error().text().substr(0, want.size()), want) << opened.error().text();
}

}  // namespace
}  // namespace kv::logging
