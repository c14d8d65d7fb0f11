/*
 * Exercises how openSink chooses where log output goes: standard output, the requested file, a
 * default path when none is given, a fallback under LOCALAPPDATA, and standard output again when
 * both files fail. Each test builds a Config with withOutput and passes it to choose, which
 * gathers the sink, the Config as openSink left it and the lines reported through the callback.
 * The files lie in a ScratchDir, and tests that depend on environment variables hold an EnvGuard.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "common/text.h"
#include "logging/env_guard.h"
#include "logging/log_file.h"
#include "logging/paths.h"
#include "logging/sink_choice.h"

namespace kv::logging {
namespace {

namespace fs = std::filesystem;

struct Choice {
    std::unique_ptr<Sink> sink;
    Config cfg;
    std::vector<std::string> stdlog;
};

Choice choose(Config cfg) {
    Choice c;
    // The callback refers to the local c, so nothing may call it after this function returns.
    // Messages arrive as views and are copied into strings.
    c.sink = openSink(cfg, [&c](std::string_view m) { c.stdlog.emplace_back(m); });
    // Moved only after the call, because openSink records ActualFilePath in cfg and may rewrite
    // Output.
    c.cfg = std::move(cfg);
    return c;
}

Config withOutput(std::string output, std::string filePath = {}) {
    Config cfg;
    cfg.Output = std::move(output);
    cfg.FilePath = std::move(filePath);
    return cfg;
}

std::string sep() {
    return std::string(1, nativePathStyle().separator);
}

TEST(SinkChoiceTest, AnythingButFileIsStandardOutput) {
    testing::ScratchDir dir;
    // The word must match as a whole and is not trimmed: " file" and "files" both mean standard
    // output.
    for (const char* output : {"stdout", "stderr", "", "files", " file"}) {
        Choice c = choose(withOutput(output, dir.str("never.log")));
        EXPECT_NE(dynamic_cast<StdoutSink*>(c.sink.get()), nullptr) << output;
        EXPECT_EQ(c.cfg.ActualFilePath, "");
        EXPECT_EQ(c.cfg.Output, output);  // stored unchanged
        EXPECT_TRUE(c.stdlog.empty());
    }
    // The path was given in every round, yet no file may be created for it.
    EXPECT_FALSE(fs::exists(dir.path() / "never.log"));
}

TEST(SinkChoiceTest, FileInAnyCaseOpensTheRequestedPath) {
    testing::ScratchDir dir;
    for (const char* output : {"file", "FILE", "File"}) {
        const std::string path = dir.str(std::string(output) + ".log");
        Choice c = choose(withOutput(output, path));
        EXPECT_NE(dynamic_cast<FileSink*>(c.sink.get()), nullptr) << output;
        EXPECT_EQ(c.cfg.ActualFilePath, path);
        EXPECT_EQ(c.cfg.Output, output);
        EXPECT_TRUE(c.stdlog.empty());
        EXPECT_TRUE(fs::exists(path));
    }
}

TEST(SinkChoiceTest, EmptyPathUsesProgramData) {
    testing::EnvGuard env(testing::kLoggerVariables);
    testing::ScratchDir dir;
    // The scratch folder starts without Kelvora or logs in it, so opening the log has to create
    // both.
    env.set("PROGRAMDATA", dir.str());
    Choice c = choose(withOutput("file"));
    const std::string want = dir.str() + sep() + "Kelvora" + sep() + "logs" + sep() + "app.log";
    EXPECT_EQ(c.cfg.ActualFilePath, want);
    EXPECT_TRUE(fs::exists(dir.path() / "Kelvora" / "logs" / "app.log"));
    EXPECT_TRUE(c.stdlog.empty());
}

TEST(SinkChoiceTest, NoProgramDataAndNoPathGivesKelvoraLogInTheCurrentFolder) {
    testing::EnvGuard env(testing::kLoggerVariables);
    testing::ScratchDir dir;
    const fs::path before = fs::current_path();
    // The default name is relative, so the working folder is moved to keep the log inside the
    // scratch folder.
    fs::current_path(dir.path());
    {
        // The inner block destroys the sink before the working folder changes back.
        Choice c = choose(withOutput("file"));
        EXPECT_EQ(c.cfg.ActualFilePath, "kelvora.log");
        EXPECT_NE(dynamic_cast<FileSink*>(c.sink.get()), nullptr);
    }
    // The working folder belongs to the whole process, so later tests would otherwise start in the
    // scratch folder.
    fs::current_path(before);
    EXPECT_TRUE(fs::exists(dir.path() / "kelvora.log"));
}

TEST(SinkChoiceTest, UnwritablePrimaryFallsBackToLocalAppDataWithOneInfoLine) {
    testing::EnvGuard env(testing::kLoggerVariables);
    testing::ScratchDir dir;
    // A regular file cannot hold entries, so paths beneath it fail to open even for root, which a
    // permission setting would not ensure.
    const std::string blocker = dir.write("blocker", "x");
    const std::string primary = blocker + sep() + "logs" + sep() + "service.log";
    env.set("LOCALAPPDATA", dir.str("local"));

    Choice c = choose(withOutput("FILE", primary));
    // The fallback keeps the file name of the primary path, here service.log, and replaces only
    // the folder.
    const std::string fallback =
        dir.str("local") + sep() + "Kelvora" + sep() + "logs" + sep() + "service.log";
    EXPECT_EQ(c.cfg.ActualFilePath, fallback);
    EXPECT_EQ(c.cfg.Output, "FILE");
    EXPECT_NE(dynamic_cast<FileSink*>(c.sink.get()), nullptr);
    ASSERT_EQ(c.stdlog.size(), 1u);
    // Only the primary path is quoted; the fallback appears as it is.
    EXPECT_EQ(c.stdlog[0], "INFO: primary log path " + kv::quote(primary) +
                               " not writable, using fallback: " + fallback);
    if (nativePathStyle().windows) {
        // Windows paths appear with doubled backslashes in the quoted form.
        EXPECT_NE(c.stdlog[0].find("\\\\blocker\\\\logs\\\\service.log\""), std::string::npos)
            << c.stdlog[0];
        EXPECT_NE(fallback.find("\\local\\Kelvora\\logs\\service.log"), std::string::npos);
    }
    // Writing through the sink and reading the file back proves that the sink is attached to the
    // path it reported. It is closed first so that the text has reached the file.
    c.sink->write("x\n");
    c.sink->close();
    EXPECT_EQ(testing::readFile(dir.path() / "local" / "Kelvora" / "logs" / "service.log"), "x\n");
}

TEST(SinkChoiceTest, BothPathsFailingGivesStandardOutputAndWarningLine) {
    testing::EnvGuard env(testing::kLoggerVariables);
    testing::ScratchDir dir;
    const std::string blocker = dir.write("blocker", "x");
    const std::string primary = blocker + sep() + "app.log";
    // Placed beneath the same regular file, so the fallback fails as well.
    env.set("LOCALAPPDATA", blocker + sep() + "local");

    Choice c = choose(withOutput("file", primary));
    const std::string fallback =
        blocker + sep() + "local" + sep() + "Kelvora" + sep() + "logs" + sep() + "app.log";
    // Opening the fallback again yields this system's own error text, so the expected line holds
    // on each platform. The assertion must come before error() is used.
    const auto fallbackError = tryOpenLogFile(fallback);
    ASSERT_FALSE(fallbackError.ok());

    EXPECT_NE(dynamic_cast<StdoutSink*>(c.sink.get()), nullptr);
    // This is the case where Output is rewritten; after a successful fallback it keeps the
    // caller's spelling.
    EXPECT_EQ(c.cfg.Output, "stdout");
    EXPECT_EQ(c.cfg.ActualFilePath, "");
    ASSERT_EQ(c.stdlog.size(), 1u);
    // The error text is that of the fallback attempt, not of the primary one. The escaped bytes
    // are a long dash in UTF-8.
    EXPECT_EQ(c.stdlog[0], "WARNING: unable to open log file at " + kv::quote(primary) +
                               " or fallback " + kv::quote(fallback) + ": " +
                               fallbackError.error().text() +
                               " \xE2\x80\x94 falling back to stdout");
}

// A kelvora.log planted as a link in the working folder is not followed: the fallback
// chain applies with its note, and the linked file keeps its bytes.
TEST(SinkChoiceTest, PlantedLinkGivesTheFallback) {
    testing::EnvGuard env(testing::kLoggerVariables);
    testing::ScratchDir dir;
    dir.write("profile", "# start-up file\n");
    std::error_code ec;
    fs::create_symlink(dir.path() / "profile", dir.path() / "kelvora.log", ec);
    // Making a link can be refused, for instance on Windows without the needed privilege, so the
    // test is skipped and not failed.
    if (ec) {
        GTEST_SKIP() << "cannot make a symbolic link here: " << ec.message();
    }
    env.set("LOCALAPPDATA", dir.str("local"));
    const std::string primary = dir.str("kelvora.log");
    Choice c = choose(withOutput("file", primary));
    const std::string fallback =
        dir.str("local") + sep() + "Kelvora" + sep() + "logs" + sep() + "kelvora.log";
    EXPECT_EQ(c.cfg.ActualFilePath, fallback);
    ASSERT_EQ(c.stdlog.size(), 1u);
    EXPECT_EQ(c.stdlog[0], "INFO: primary log path " + kv::quote(primary) +
                               " not writable, using fallback: " + fallback);
    c.sink->write("echo forged\n");
    c.sink->close();
    EXPECT_EQ(testing::readFile(dir.path() / "profile"), "# start-up file\n");
}

}  // namespace
}  // namespace kv::logging
