// The process runner and the tool helper against the stand-in tool program.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/process.h"
#include "platform/tool.h"
#include "support/files.h"
#include "support/scoped_env.h"
#include "support/scratch_dir.h"
#include "support/standin.h"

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

using namespace std::chrono_literals;
using kv::testsupport::StandinCall;
using kv::testsupport::Standins;

using Clock = std::chrono::steady_clock;

// A limit that a hung stand-in passes for sure and a started one reaches: a program
// under Wine takes a second or more to start on a busy machine.
#ifdef _WIN32
constexpr std::chrono::milliseconds kShortLimit = 4s;
#else
constexpr std::chrono::milliseconds kShortLimit = 500ms;
#endif
// A limit no stand-in that answers at once comes near.
constexpr std::chrono::milliseconds kLongLimit = 60s;

// The one call the stand-in recorded.
StandinCall onlyCall(const Standins& standins) {
    std::vector<StandinCall> calls = standins.calls();
    // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns one.
    EXPECT_EQ(calls.size(), 1u);
    // With no recorded call an empty one is returned, so callers go on to compare fields instead
    // of reading the front of an empty vector.
    return calls.empty() ? StandinCall{} : calls.front();
}

TEST(RunProcess, AwkwardArgumentsArriveUnchanged) {
    Standins standins;
    // The empty strings must arrive as arguments of their own, in the middle of the list too. The
    // last entry is written as two literals because the letter e after \x9F would be read as part
    // of the hexadecimal escape.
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
    standins.out("standin", "answer\n").err("standin", "note\n");
    Result<ProcessOutput> r = runProcess("standin", awkward);
    ASSERT_TRUE(r.ok()) << r.error().text();
    EXPECT_EQ(r->exitCode, 0);
    EXPECT_FALSE(r->timedOut);
    EXPECT_EQ(r->out, "answer\n");
    EXPECT_EQ(r->err, "note\n");
    // Comparing whole vectors checks count and order as well as text, so a dropped empty argument
    // or one split in two fails.
    EXPECT_EQ(onlyCall(standins).args, awkward);

    Result<ProcessOutput> none = runProcess("standin", {});
    ASSERT_TRUE(none.ok()) << none.error().text();
    EXPECT_TRUE(standins.calls().back().args.empty());
}

TEST(RunProcess, ExitCodesAreReportedNotErrors) {
    Standins standins;
    standins.out("standin", "out\n").err("standin", "err\n");
    // 255 is the largest status a Linux program can pass on, since only eight bits are kept. The
    // output set before the loop stays in force; only the exit code changes each turn.
    for (int code : {0, 1, 3, 42, 255}) {
        standins.exit("standin", code);
        Result<ProcessOutput> r = runProcess("standin", {});
        // A non-zero exit is still a successful run here; turning it into a failure is the job of
        // runTool.
        ASSERT_TRUE(r.ok()) << r.error().text();
        EXPECT_EQ(r->exitCode, code);
        EXPECT_EQ(r->out, "out\n");
        EXPECT_EQ(r->err, "err\n");
    }
}

TEST(RunProcess, StandardErrorModes) {
    // The stand-in writes its standard error before its standard output.
    Standins standins;
    standins.out("standin", "o1\no2\n").err("standin", "e1\n");
    ProcessOptions merge;
    merge.stderrMode = StderrMode::Merge;
    Result<ProcessOutput> merged = runProcess("standin", {}, merge);
    ASSERT_TRUE(merged.ok()) << merged.error().text();
    EXPECT_EQ(merged->out, "e1\no1\no2\n");
    EXPECT_EQ(merged->err, "");

    // Default options keep the two streams apart.
    Result<ProcessOutput> separate = runProcess("standin", {});
    ASSERT_TRUE(separate.ok()) << separate.error().text();
    EXPECT_EQ(separate->out, "o1\no2\n");
    EXPECT_EQ(separate->err, "e1\n");

    ProcessOptions discard;
    discard.stderrMode = StderrMode::Discard;
    Result<ProcessOutput> discarded = runProcess("standin", {}, discard);
    ASSERT_TRUE(discarded.ok()) << discarded.error().text();
    EXPECT_EQ(discarded->out, "o1\no2\n");
    // Discarded text appears in neither field.
    EXPECT_EQ(discarded->err, "");
}

TEST(RunProcess, FullPipesDoNotDeadlock) {
    // Far beyond a pipe's buffer on both streams, standard error first: a runner that
    // read only standard output until its end would wait forever.
    Standins standins;
    // 4 MiB on each stream, against the 64 KiB a Linux pipe holds by default.
    const std::size_t size = 4 * 1024 * 1024;
    standins.out("standin", std::string(size, 'o')).err("standin", std::string(size, 'e'));
    Result<ProcessOutput> r = runProcess("standin", {});
    ASSERT_TRUE(r.ok()) << r.error().text();
    EXPECT_EQ(r->out.size(), size);
    EXPECT_EQ(r->err.size(), size);
    // The right size and no foreign letter together show that nothing was lost and that no bytes
    // crossed between the streams.
    EXPECT_EQ(r->out.find_first_not_of('o'), std::string::npos);
    EXPECT_EQ(r->err.find_first_not_of('e'), std::string::npos);
}

TEST(RunProcess, HowTheChildStarts) {
    Standins standins;
    ASSERT_TRUE(runProcess("standin", {}).ok());
    const StandinCall call = onlyCall(standins);
    EXPECT_EQ(call.standardInput, "");  // standard input is empty, at its end at once
#ifdef _WIN32
    EXPECT_EQ(call.window, "hidden");  // SW_HIDE in the child's start-up information
#else
    // A descriptor the caller left inheritable is still not passed on.
    EXPECT_EQ(call.descriptors, "0 1 2");
#endif
}

TEST(RunProcess, TheLoggerSettingsStayWithThisProcess) {
    // The six settings the desktop program sets for its logger, and one more LOG_ name
    // that is not one of them and goes on as before.
    Standins standins;
    // The variables are held here until the test ends, so they are still set when both children
    // start.
    std::vector<std::unique_ptr<kv::testsupport::ScopedEnv>> set;
    for (const char* name : {"LOG_LEVEL", "LOG_FORMAT", "LOG_OUTPUT", "LOG_FILE_PATH",
                             "LOG_INCLUDE_STACKTRACE", "LOG_REDACT_KEYS", "LOG_OTHER"}) {
        set.push_back(std::make_unique<kv::testsupport::ScopedEnv>(name, "x"));
    }
    ASSERT_TRUE(runProcess("standin", {}).ok());
    ASSERT_TRUE(startDetached("standin", {}).ok());
    const auto deadline = Clock::now() + kLongLimit;
    while (standins.calls().size() < 2 && Clock::now() < deadline) {
        std::this_thread::sleep_for(50ms);
    }
    const std::vector<StandinCall> calls = standins.calls();
    ASSERT_EQ(calls.size(), 2u);
    for (const StandinCall& call : calls) {
        // Both ways of starting a program must filter alike, so each call is checked, whichever
        // was recorded first.
        EXPECT_EQ(call.logVariables, "LOG_OTHER");
    }
}

TEST(RunProcess, WorkingDirectory) {
    Standins standins;
    kv::testsupport::ScratchDir dir("cwd");
    ProcessOptions options;
    options.workingDirectory = dir.str();
    Result<ProcessOutput> r = runProcess("standin", {}, options);
    ASSERT_TRUE(r.ok()) << r.error().text();
    // Compares the directories themselves, not their spelling, as a path through a symbolic link
    // may be reported in another form.
    EXPECT_TRUE(std::filesystem::equivalent(
        kv::testsupport::fromUtf8(onlyCall(standins).workingDirectory), dir.path()));

    // A missing working directory must fail the run; falling back to the caller's directory would
    // let a tool work on the wrong files.
    options.workingDirectory = dir.str("missing");
    Result<ProcessOutput> missing = runProcess("standin", {}, options);
    EXPECT_FALSE(missing.ok());
}

TEST(RunProcess, MissingProgramIsStartFailure) {
    Standins standins;
    // Three ways to miss: a bare name not on the search path, a full path to a file that does not
    // exist, and an empty name.
    for (std::string program : {std::string("kv-no-such-program-3f9a"),
                                standins.program("standin") + "-missing", std::string()}) {
        Result<ProcessOutput> r = runProcess(program, {"x"});
        ASSERT_FALSE(r.ok()) << program;
        EXPECT_TRUE(r.error().has(kStartFailed)) << r.error().text();
        // The detached start does not wait for the program, yet it must still learn that the start
        // itself failed and report it with the same mark.
        Status s = startDetached(program, {});
        ASSERT_FALSE(s.ok()) << program;
        EXPECT_TRUE(s.error().has(kStartFailed)) << s.error().text();
    }
}

TEST(RunProcess, ProgramByPathOrOnSearchPath) {
    Standins standins;
    standins.exit("standin", 7);
    Result<ProcessOutput> byPath = runProcess(standins.program("standin"), {});
    ASSERT_TRUE(byPath.ok()) << byPath.error().text();
    EXPECT_EQ(byPath->exitCode, 7);
#ifdef _WIN32
    // cmd is in the system folder on every Windows and under Wine.
    Result<ProcessOutput> r = runProcess("cmd", {"/c", "exit 7"});
#else
    // With -c, sh takes the first argument after the script as $0, so printing it shows that
    // arguments behind the script arrive in place.
    Result<ProcessOutput> r = runProcess("sh", {"-c", "echo \"$0\"; exit 7", "arg0"});
#endif
    ASSERT_TRUE(r.ok()) << r.error().text();
    EXPECT_EQ(r->exitCode, 7);
#ifndef _WIN32
    EXPECT_EQ(r->out, "arg0\n");
#endif
}

TEST(StartDetached, RunsHiddenWithoutWaiting) {
    Standins standins;
    standins.delay("standin", 300ms);
    const Clock::time_point start = Clock::now();
    Status s = startDetached("standin", {"mailto:someone@example.com"});
    ASSERT_TRUE(s.ok()) << s.error().text();
    EXPECT_LT(Clock::now() - start, 300ms);
    std::vector<StandinCall> calls;
    // Polls up to 300 times at 100 ms, about 30 seconds, and stops at the first recorded call.
    for (int i = 0; i < 300 && calls.empty(); ++i) {
        std::this_thread::sleep_for(100ms);
        calls = standins.calls();
    }
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].args, std::vector<std::string>{"mailto:someone@example.com"});
#ifdef _WIN32
    EXPECT_EQ(calls[0].window, "hidden");
#else
    // The program was handed to init: no child of ours is left, not even a zombie.
    int status = 0;
    // With WNOHANG a running child gives 0 and a finished one its process id; -1 with ECHILD comes
    // only when there is no child at all.
    EXPECT_EQ(::waitpid(-1, &status, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
#endif
    std::this_thread::sleep_for(500ms);  // let it finish before its folder goes
}

// ---- time limits ----

// Open handles (Windows) or descriptors (Linux) of this process.
std::size_t openHandleCount() {
#ifdef _WIN32
    DWORD count = 0;
    ::GetProcessHandleCount(::GetCurrentProcess(), &count);
    return count;
#else
    DIR* dir = ::opendir("/proc/self/fd");
    std::size_t n = 0;
    while (dirent* e = ::readdir(dir)) {
        // Skips "." and "..". The descriptor opened to read the folder is counted too, but equally
        // in each call, so two counts can still be compared.
        n += e->d_name[0] != '.';
    }
    ::closedir(dir);
    return n;
#endif
}

TEST(RunProcessTimeLimit, AHungToolIsEndedAtItsLimit) {
    Standins standins;
    standins.delay("standin", 120s).out("standin", "never\n");
    // Taken before the first run, so a handle left behind by a run that is cut off shows up at the
    // end.
    const std::size_t before = openHandleCount();
    // Standard error is wired differently in each mode, so the ending and the cleaning up are
    // tried in all three.
    for (auto mode : {StderrMode::Separate, StderrMode::Merge, StderrMode::Discard}) {
        ProcessOptions options;
        options.stderrMode = mode;
        options.timeLimit = kShortLimit;
        const Clock::time_point start = Clock::now();
        Result<ProcessOutput> r = runProcess("standin", {}, options);
        const auto took = Clock::now() - start;
        ASSERT_TRUE(r.ok()) << r.error().text();
        EXPECT_TRUE(r->timedOut);
        // A run ended at its limit has no exit status of its own; callers must look at timedOut
        // before reading the code.
        EXPECT_EQ(r->exitCode, -1);
        EXPECT_EQ(r->out, "");
        EXPECT_GE(took, kShortLimit);
        EXPECT_LT(took, kShortLimit + 10s);
    }
    EXPECT_EQ(openHandleCount(), before);
#ifndef _WIN32
    int status = 0;
    EXPECT_EQ(::waitpid(-1, &status, WNOHANG), -1);  // reaped: no zombie left
    EXPECT_EQ(errno, ECHILD);
#endif
}

TEST(RunProcessTimeLimit, WhatTheToolStartedEndsWithIt) {
    // The tool started by a shell that waits for it: the shell and the tool are both
    // ended at the limit. Had the tool lived on, it would leave a file after its delay.
    Standins standins;
    kv::testsupport::ScratchDir cwd("cwd");
    // With a limit of 500 ms this is 2 s, with 4 s it is 9 s: long enough that the limit passes
    // well before the tool would write its file.
    const auto delay = 2 * kShortLimit + 1s;
    standins.delay("standin", delay).leaves("standin", "late.txt", "still running");
    ProcessOptions options;
    options.timeLimit = kShortLimit;
    options.workingDirectory = cwd.str();
    const Clock::time_point start = Clock::now();
#ifdef _WIN32
    Result<ProcessOutput> r = runProcess("cmd", {"/c", standins.program("standin")}, options);
#else
    // The ampersand makes the tool a process of its own below the shell, so ending the shell alone
    // would leave it running.
    Result<ProcessOutput> r = runProcess("sh", {"-c", "standin & wait"}, options);
#endif
    ASSERT_TRUE(r.ok()) << r.error().text();
    EXPECT_TRUE(r->timedOut);
    // A runner that ended only the shell and then read until the pipes closed would be held up by
    // the tool for its full delay.
    EXPECT_LT(Clock::now() - start, delay);
    // Waits until a second after the file would have appeared: 3 s from the start with the 500 ms
    // limit. Checking sooner would prove nothing.
    std::this_thread::sleep_until(start + delay + 1s);
    // Without this, a tool that never ran would also leave no file and the test would pass for the
    // wrong reason.
    EXPECT_EQ(standins.calls().size(), 1u);  // it had started
    EXPECT_FALSE(std::filesystem::exists(cwd.path() / "late.txt"));
}

TEST(RunProcessTimeLimit, AToolWithinItsLimitIsUntouched) {
    Standins standins;
    // The short delay makes the runner really wait, with the limit armed, before the normal exit.
    standins.delay("standin", 100ms).out("standin", "done\n").exit("standin", 3);
    ProcessOptions options;
    options.timeLimit = kLongLimit;
    Result<ProcessOutput> r = runProcess("standin", {}, options);
    ASSERT_TRUE(r.ok()) << r.error().text();
    EXPECT_FALSE(r->timedOut);
    EXPECT_EQ(r->exitCode, 3);
    EXPECT_EQ(r->out, "done\n");
}

// ---- the tool helper ----

TEST(RunTool, FailuresAreErrors) {
    Standins standins;
    ProcessOptions options;
    options.timeLimit = kLongLimit;

    // Settings stay until changed: this output is still written in the second run, which only adds
    // an error text and an exit code.
    standins.out("standin", "fine\n");
    ToolRun ok = runTool("standin", {}, options);
    EXPECT_TRUE(ok.ok());
    EXPECT_EQ(ok.output.out, "fine\n");

    standins.err("standin", "Access is denied.\n").exit("standin", 5);
    ToolRun failed = runTool("standin", {}, options);
    // The failure is dereferenced below, so the test must stop if there is none.
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.failure->text(), "exit status 5");
    EXPECT_TRUE(failed.failure->has(kExitStatus));
    EXPECT_EQ(failed.output.exitCode, 5);
    EXPECT_EQ(failed.output.out, "fine\n");  // what it wrote stays with the caller
    EXPECT_EQ(failed.output.err, "Access is denied.\n");

    // Exit code 5 is still set, but the tool is ended before it can exit, so the failure must name
    // the time limit and not the status.
    standins.delay("standin", 120s);
    options.timeLimit = kShortLimit;
    ToolRun hung = runTool("standin", {}, options);
    ASSERT_FALSE(hung.ok());
    // Where the short limit is 500 ms the text reads "time limit of 500ms passed".
    EXPECT_EQ(hung.failure->text(), "time limit of " + limitText(kShortLimit) + " passed");
    EXPECT_TRUE(hung.failure->has(kTimeLimitPassed));

    ToolRun missing = runTool("kv-no-such-program-3f9a", {}, options);
    ASSERT_FALSE(missing.ok());
    EXPECT_TRUE(missing.failure->has(kStartFailed));
}

// Whole seconds print as seconds and whole tenths above a second with one decimal: 1500 ms is
// "1.5s". 1050 ms is not a whole number of tenths, so it stays in milliseconds rather than being
// rounded; 500 ms is below a second and stays too.
TEST(RunTool, LimitText) {
    const struct {
        std::chrono::milliseconds limit;
        const char* text;
    } cases[] = {{500ms, "500ms"}, {1s, "1s"},         {1500ms, "1.5s"},
                 {10s, "10s"},     {1050ms, "1050ms"}, {120s, "120s"}};
    for (const auto& c : cases) {
        EXPECT_EQ(limitText(c.limit), c.text);
    }
}

#ifndef _WIN32
TEST(RunProcessLinux, NoDescriptorLeakNoZombie) {
    Standins standins;
    standins.exit("standin", 1);
    std::size_t before = openHandleCount();
    for (auto mode : {StderrMode::Separate, StderrMode::Merge, StderrMode::Discard}) {
        ProcessOptions options;
        options.stderrMode = mode;
        ASSERT_TRUE(runProcess("standin", {}, options).ok());
    }
    // Failed starts must clean up as well: here the program is missing, and below the working
    // directory.
    ASSERT_FALSE(runProcess("kv-no-such-program-3f9a", {}).ok());
    ProcessOptions missingDir;
    missingDir.workingDirectory = "/nonexistent-dir";
    ASSERT_FALSE(runProcess("standin", {}, missingDir).ok());
    // One comparison covers three completed runs and two failed starts, so a descriptor left by
    // one of them shows as a higher count.
    EXPECT_EQ(openHandleCount(), before);
    int status = 0;
    EXPECT_EQ(::waitpid(-1, &status, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

TEST(RunProcessLinux, ChildSeesOnlyStandardDescriptorsEvenWhenLeftInheritable) {
    Standins standins;
    int fds[2];
    // Plain pipe sets no close-on-exec flag, so both ends would pass to a child unless the runner
    // prevents it. They stay open during the run and are closed before the first check that can
    // leave the test.
    ASSERT_EQ(::pipe(fds), 0);
    Result<ProcessOutput> r = runProcess("standin", {});
    ::close(fds[0]);
    ::close(fds[1]);
    ASSERT_TRUE(r.ok()) << r.error().text();
    EXPECT_EQ(onlyCall(standins).descriptors, "0 1 2");
}

TEST(RunProcessLinux, LostExitStatusIsNotSuccess) {
    // With SIGCHLD ignored the system reaps children itself and their status is gone.
    Standins standins;
    standins.out("standin", "out\n");
    struct sigaction ignore {
    }, previous{};
    // Ignoring SIGCHLD makes a later waitpid fail with ECHILD, so the runner cannot learn how the
    // child ended.
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGCHLD, &ignore, &previous);
    Result<ProcessOutput> r = runProcess("standin", {});
    ::sigaction(SIGCHLD, &previous, nullptr);
    // Checked only after the old handling is back, so a failure here cannot leave SIGCHLD ignored
    // for later tests in this process.
    ASSERT_TRUE(r.ok()) << r.error().text();
    EXPECT_EQ(r->out, "out\n");
    // Which code is reported is left open; it only must not be 0, which a caller would take for
    // success.
    EXPECT_NE(r->exitCode, 0);
}

TEST(RunProcessLinux, NotExecutableIsStartFailure) {
    // The file exists but is not a program, so finding it is not enough: the failure to execute it
    // must be reported as well.
    Result<ProcessOutput> r = runProcess("/etc/hostname", {});
    ASSERT_FALSE(r.ok());
    EXPECT_TRUE(r.error().has(kStartFailed));
    // A program that runs and exits with 127 is not a start failure.
    Standins standins;
    // Shells use 127 for a command that was not found, so a runner that judged by the exit code
    // alone would mistake this run for a failed start.
    standins.exit("standin", 127);
    Result<ProcessOutput> ran = runProcess("standin", {});
    ASSERT_TRUE(ran.ok()) << ran.error().text();
    EXPECT_EQ(ran->exitCode, 127);
}
#endif

}  // namespace
}  // namespace kv::platform
