// The process runner against a small echo program built with the tests.

#include <gtest/gtest.h>

#include "support/build_paths.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/process.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dirent.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace kv::platform {
namespace {

// The echo program's path as this platform spells it. The build passes the path of
// the build machine; a Windows build run under Wine sees that folder on drive Z:.
std::string echoProgram() {
    return kv::testsupport::nativePath(KV_ECHO_ARGS_PATH);
}

std::vector<std::string> withMode(std::string mode, std::vector<std::string> rest = {}) {
    rest.insert(rest.begin(), std::move(mode));
    return rest;
}

// Splits the echo program's "<length>:<bytes>\n" records.
std::vector<std::string> parseEchoed(const std::string& out) {
    std::vector<std::string> args;
    std::size_t pos = 0;
    while (pos < out.size()) {
        std::size_t colon = out.find(':', pos);
        if (colon == std::string::npos) {
            ADD_FAILURE() << "bad echo output at " << pos;
            break;
        }
        std::size_t length = std::stoul(out.substr(pos, colon - pos));
        args.push_back(out.substr(colon + 1, length));
        pos = colon + 1 + length;
        EXPECT_EQ(out.substr(pos, 1), "\n");
        pos += 1;
    }
    return args;
}

TEST(RunProcess, AwkwardArgumentsArriveUnchanged) {
    const std::vector<std::string> awkward = {
        "plain",
        "",
        " ",
        "two words",
        "\t tab",
        "\"",
        "a\"b",
        "\"quoted\"",
        "x\"\"y",
        "\\",
        "trailing\\",
        "trailing\\\\",
        "C:\\Program Files\\Tool\\",
        "back\\\"quote",
        "\\\\\"",
        "ends in blank ",
        "",
        "line\nbreak",
        "%PATH% $HOME 'single' & | < > ^ * ?",
        "Gr\xC3\xBC\xC3\x9F"
        "e \xE2\x9C\x93 \xE6\x97\xA5\xE6\x9C\xAC",
    };
    Result<ProcessOutput> r = runProcess(echoProgram(), withMode("echo", awkward));
    ASSERT_TRUE(r.ok()) << r.error().text();
    EXPECT_EQ(r->exitCode, 0);
    EXPECT_EQ(parseEchoed(r->out), awkward);
    EXPECT_EQ(r->err, "echoed " + std::to_string(awkward.size()) + "\n");

    Result<ProcessOutput> none = runProcess(echoProgram(), {"echo"});
    ASSERT_TRUE(none.ok()) << none.error().text();
    EXPECT_EQ(none->out, "");
    EXPECT_EQ(none->err, "echoed 0\n");
}

TEST(RunProcess, ExitCodesAreReportedNotErrors) {
    for (int code : {0, 1, 3, 42, 255}) {
        Result<ProcessOutput> r =
            runProcess(echoProgram(), withMode("exit", {std::to_string(code)}));
        ASSERT_TRUE(r.ok()) << r.error().text();
        EXPECT_EQ(r->exitCode, code);
        EXPECT_EQ(r->out, "out\n");
        EXPECT_EQ(r->err, "err\n");
    }
}

TEST(RunProcess, StandardErrorModes) {
    ProcessOptions merge;
    merge.stderrMode = StderrMode::Merge;
    Result<ProcessOutput> merged = runProcess(echoProgram(), {"interleave"}, merge);
    ASSERT_TRUE(merged.ok()) << merged.error().text();
    EXPECT_EQ(merged->out, "o1\ne1\no2\n");
    EXPECT_EQ(merged->err, "");

    Result<ProcessOutput> separate = runProcess(echoProgram(), {"interleave"});
    ASSERT_TRUE(separate.ok()) << separate.error().text();
    EXPECT_EQ(separate->out, "o1\no2\n");
    EXPECT_EQ(separate->err, "e1\n");

    ProcessOptions discard;
    discard.stderrMode = StderrMode::Discard;
    Result<ProcessOutput> discarded = runProcess(echoProgram(), {"interleave"}, discard);
    ASSERT_TRUE(discarded.ok()) << discarded.error().text();
    EXPECT_EQ(discarded->out, "o1\no2\n");
    EXPECT_EQ(discarded->err, "");
}

TEST(RunProcess, FullPipesDoNotDeadlock) {
    // Far beyond a pipe's buffer on both streams, standard error first: a runner that
    // read only standard output until its end would wait forever.
    const std::size_t size = 4 * 1024 * 1024;
    Result<ProcessOutput> r = runProcess(echoProgram(), withMode("flood", {std::to_string(size)}));
    ASSERT_TRUE(r.ok()) << r.error().text();
    EXPECT_EQ(r->out.size(), size);
    EXPECT_EQ(r->err.size(), size);
    EXPECT_EQ(r->out.find_first_not_of('o'), std::string::npos);
    EXPECT_EQ(r->err.find_first_not_of('e'), std::string::npos);
}

TEST(RunProcess, StandardInputIsEmpty) {
    Result<ProcessOutput> r = runProcess(echoProgram(), {"stdin"});
    ASSERT_TRUE(r.ok()) << r.error().text();
    EXPECT_EQ(r->out, "0");
}

TEST(RunProcess, WorkingDirectory) {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "kv_process_cwd";
    std::filesystem::create_directories(dir);
    ProcessOptions options;
    options.workingDirectory = dir.string();
    Result<ProcessOutput> r = runProcess(echoProgram(), {"cwd"}, options);
    ASSERT_TRUE(r.ok()) << r.error().text();
    EXPECT_TRUE(std::filesystem::equivalent(std::filesystem::path(r->out), dir)) << r->out;

    options.workingDirectory = (dir / "missing").string();
    Result<ProcessOutput> missing = runProcess(echoProgram(), {"cwd"}, options);
    EXPECT_FALSE(missing.ok());
    std::filesystem::remove_all(dir);
}

TEST(RunProcess, MissingProgramIsStartFailure) {
    for (std::string program :
         {std::string("kv-no-such-program-3f9a"), echoProgram() + "-missing", std::string()}) {
        Result<ProcessOutput> r = runProcess(program, {"x"});
        ASSERT_FALSE(r.ok()) << program;
        EXPECT_TRUE(r.error().has(kStartFailed)) << r.error().text();
        Status s = startDetached(program, {});
        ASSERT_FALSE(s.ok()) << program;
        EXPECT_TRUE(s.error().has(kStartFailed)) << s.error().text();
    }
}

TEST(RunProcess, ProgramFoundOnSearchPath) {
#ifdef _WIN32
    // cmd is in the system folder on every Windows and under Wine.
    Result<ProcessOutput> r = runProcess("cmd", {"/c", "exit 7"});
#else
    Result<ProcessOutput> r = runProcess("sh", {"-c", "echo \"$0\"; exit 7", "arg0"});
#endif
    ASSERT_TRUE(r.ok()) << r.error().text();
    EXPECT_EQ(r->exitCode, 7);
#ifndef _WIN32
    EXPECT_EQ(r->out, "arg0\n");
#endif
}

TEST(StartDetached, RunsWithoutWaiting) {
    std::filesystem::path marker = std::filesystem::temp_directory_path() / "kv_detached_marker";
    std::filesystem::remove(marker);
    Status s = startDetached(echoProgram(), {"touch", marker.string()});
    ASSERT_TRUE(s.ok()) << s.error().text();
    bool seen = false;
    for (int i = 0; i < 100 && !seen; ++i) {
        seen = std::filesystem::exists(marker);
        if (!seen) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    EXPECT_TRUE(seen);
    std::filesystem::remove(marker);
#ifndef _WIN32
    // The program was handed to init: no child of ours is left, not even a zombie.
    int status = 0;
    EXPECT_EQ(::waitpid(-1, &status, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
#endif
}

#ifndef _WIN32
std::size_t openDescriptorCount() {
    DIR* dir = ::opendir("/proc/self/fd");
    std::size_t n = 0;
    while (dirent* e = ::readdir(dir)) {
        n += e->d_name[0] != '.';
    }
    ::closedir(dir);
    return n;
}

TEST(RunProcessLinux, NoDescriptorLeakNoZombie) {
    std::size_t before = openDescriptorCount();
    for (auto mode : {StderrMode::Separate, StderrMode::Merge, StderrMode::Discard}) {
        ProcessOptions options;
        options.stderrMode = mode;
        ASSERT_TRUE(runProcess(echoProgram(), {"exit", "1"}, options).ok());
    }
    ASSERT_FALSE(runProcess("kv-no-such-program-3f9a", {}).ok());
    ASSERT_FALSE(
        runProcess(echoProgram(), {"cwd"}, {StderrMode::Separate, "/nonexistent-dir"}).ok());
    EXPECT_EQ(openDescriptorCount(), before);
    int status = 0;
    EXPECT_EQ(::waitpid(-1, &status, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

TEST(RunProcessLinux, ChildSeesOnlyStandardDescriptors) {
    // A descriptor the caller left inheritable is still not passed on.
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    Result<ProcessOutput> r = runProcess(echoProgram(), {"fds"});
    ::close(fds[0]);
    ::close(fds[1]);
    ASSERT_TRUE(r.ok()) << r.error().text();
    EXPECT_EQ(r->out, "0 1 2");
}

TEST(RunProcessLinux, LostExitStatusIsNotSuccess) {
    // With SIGCHLD ignored the system reaps children itself and their status is gone.
    struct sigaction ignore {
    }, previous{};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGCHLD, &ignore, &previous);
    Result<ProcessOutput> r = runProcess(echoProgram(), {"exit", "0"});
    ::sigaction(SIGCHLD, &previous, nullptr);
    ASSERT_TRUE(r.ok()) << r.error().text();
    EXPECT_EQ(r->out, "out\n");
    EXPECT_NE(r->exitCode, 0);
}

TEST(RunProcessLinux, NotExecutableIsStartFailure) {
    Result<ProcessOutput> r = runProcess("/etc/hostname", {});
    ASSERT_FALSE(r.ok());
    EXPECT_TRUE(r.error().has(kStartFailed));
    // A program that runs and exits with 127 is not a start failure.
    Result<ProcessOutput> ran = runProcess(echoProgram(), {"exit", "127"});
    ASSERT_TRUE(ran.ok()) << ran.error().text();
    EXPECT_EQ(ran->exitCode, 127);
}
#endif

}  // namespace
}  // namespace kv::platform
