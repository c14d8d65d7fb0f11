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
    const std::string path = dir.write("app.log", "earlier line\n");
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
        const std::string blocker = dir.write(name, "x");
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

// The panel writes a record every three seconds: the file is rotated at its bound and
// only the newest files are kept.
TEST(LogFileTest, RotatesAtTheBoundKeepingTheNewestFiles) {
    testing::ScratchDir dir;
    const std::string path = dir.str("app.log");
    auto opened = tryOpenLogFile(path, LogRotation{100, 3});
    ASSERT_TRUE(opened.ok()) << opened.error().text();
    std::string all;
    for (int i = 0; i < 20; ++i) {
        std::string line = "record " + kv::decimal(10 + i) + " " + std::string(15, 'x') + "\n";
        ASSERT_EQ(line.size(), 26u);
        opened.value()->write(line);
        all += line;
    }
    opened.value()->close();
    // 20 lines of 26 bytes, three to a file: the last two in app.log, then full files.
    std::string kept;
    for (const char* name : {"app.log.3", "app.log.2", "app.log.1", "app.log"}) {
        ASSERT_TRUE(fs::exists(dir.path() / name)) << name;
        const std::string text = testing::readFile(dir.path() / name);
        EXPECT_LE(text.size(), 100u) << name;
        kept += text;
    }
    EXPECT_FALSE(fs::exists(dir.path() / "app.log.4"));
    EXPECT_EQ(testing::readFile(dir.path() / "app.log").size(), 2 * 26u);
    EXPECT_EQ(kept, all.substr(all.size() - kept.size()));
    EXPECT_EQ(kept.size(), 11 * 26u);
}

TEST(LogFileTest, AnExistingFileCountsTowardsTheBound) {
    testing::ScratchDir dir;
    const std::string path = dir.write("app.log", std::string(95, 'o') + "\n");
    {
        auto opened = tryOpenLogFile(path, LogRotation{100, 3});
        ASSERT_TRUE(opened.ok()) << opened.error().text();
        opened.value()->write("new line\n");
    }
    EXPECT_EQ(testing::readFile(dir.path() / "app.log"), "new line\n");
    EXPECT_EQ(testing::readFile(dir.path() / "app.log.1"), std::string(95, 'o') + "\n");
    // A single line longer than the bound still goes into an empty file.
    {
        auto opened = tryOpenLogFile(dir.str("big.log"), LogRotation{10, 3});
        ASSERT_TRUE(opened.ok());
        opened.value()->write(std::string(50, 'b'));
    }
    EXPECT_EQ(testing::readFile(dir.path() / "big.log"), std::string(50, 'b'));
    EXPECT_FALSE(fs::exists(dir.path() / "big.log.1"));
}

// A log file name planted as a link to another file (a shell start-up file, a file of
// another user) is refused, and the file it points at keeps its bytes.
TEST(LogFileTest, SymbolicLinkAsTheFileIsRefused) {
    testing::ScratchDir dir;
    const std::string victim = dir.write("victim", "keep\n");
    const std::string link = dir.str("kelvora.log");
    std::error_code ec;
    fs::create_symlink(dir.path() / "victim", dir.path() / "kelvora.log", ec);
    if (ec) {
        GTEST_SKIP() << "cannot make a symbolic link here: " << ec.message();
    }
    auto opened = tryOpenLogFile(link);
    ASSERT_FALSE(opened.ok());
    EXPECT_EQ(opened.error().text().rfind("open log file " + kv::quote(link) + ": open ", 0), 0u)
        << opened.error().text();
    EXPECT_EQ(testing::readFile(dir.path() / "victim"), "keep\n");
    // A link to a folder is refused the same way; a link among the folders is followed.
    fs::create_directories(dir.path() / "real");
    fs::create_directory_symlink(dir.path() / "real", dir.path() / "via", ec);
    ASSERT_FALSE(ec) << ec.message();
    auto throughFolderLink = tryOpenLogFile(dir.str("via/app.log"));
    ASSERT_TRUE(throughFolderLink.ok()) << throughFolderLink.error().text();
    throughFolderLink.value()->write("ok\n");
    throughFolderLink.value()->close();
    EXPECT_EQ(testing::readFile(dir.path() / "real" / "app.log"), "ok\n");
}

}  // namespace
}  // namespace kv::logging
