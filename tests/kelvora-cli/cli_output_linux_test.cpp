// kelvora-cli with its standard output on a full device or into a pipe nobody reads:
// the failure said on standard error with status 1, or a quiet end.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/scoped_env.h"
#include "support/scratch_dir.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

enum class Output { Full, ClosedPipe };

// Runs kelvora-cli with standard error in `errPath`; the exit status, or 128 plus the
// signal that ended it.
int runWithOutput(std::vector<std::string> args, Output to, const std::string& errPath) {
    args.insert(args.begin(), KELVORA_CLI_EXE);
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    int pipeEnds[2] = {-1, -1};
    if (to == Output::ClosedPipe) {
        EXPECT_EQ(::pipe(pipeEnds), 0);
        ::close(pipeEnds[0]);  // nobody reads
        posix_spawn_file_actions_adddup2(&files, pipeEnds[1], 1);
    } else {
        posix_spawn_file_actions_addopen(&files, 1, "/dev/full", O_WRONLY, 0);
    }
    posix_spawn_file_actions_addopen(&files, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    pid_t child = 0;
    const int spawned = ::posix_spawn(&child, argv[0], &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    if (pipeEnds[1] >= 0) {
        ::close(pipeEnds[1]);
    }
    EXPECT_EQ(spawned, 0);
    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(KelvoraCliOutput, FullDeviceAndClosedPipe) {
    if (!fs::exists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full here to stand for a full disk";
    }
    kv::testsupport::ScratchDir scratch("cli-output");
    // A configuration file that loads, so that standard error holds only the output's line.
    kv::testsupport::writeFile(scratch.str("kelvora.ini"), "");
    kv::testsupport::ScopedEnv ini("KELVORA_INI_PATH", scratch.str("kelvora.ini"));
    const struct {
        const char* name;
        std::vector<std::string> args;
        Output to;
        int status;
        std::string err;
    } cases[] = {
        {"inventory on a full device",
         {"inventory"},
         Output::Full,
         1,
         "kelvora-cli: cannot write the output: " + std::string(std::strerror(ENOSPC)) + "\n"},
        {"help on a full device",
         {"--help"},
         Output::Full,
         1,
         "kelvora-cli: cannot write the output: " + std::string(std::strerror(ENOSPC)) + "\n"},
        {"inventory into a closed pipe", {"inventory"}, Output::ClosedPipe, 141, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int status = runWithOutput(c.args, c.to, scratch.str("err"));
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(kv::testsupport::readFile(scratch.str("err")), c.err);
    }
}

}  // namespace
