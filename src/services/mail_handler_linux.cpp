// The desktop's URL handler, xdg-open, in a session of its own with its standard streams
// on /dev/null. Its status is awaited for a while (see startMailHandler); a handler that
// runs on is reaped by a task of its own when it ends.

#include "services/mail_handler.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>

#include "common/detached_tasks.h"

extern char** environ;

namespace kv::services {

namespace {

// One argument of execve, with its NUL (MAX_ARG_STRLEN).
constexpr std::size_t kArgumentLimit = 32 * 4096;

// The exit status of `pid` once it has ended, without waiting.
std::optional<int> exitedNow(pid_t pid) {
    int status = 0;
    pid_t done = 0;
    do {
        done = ::waitpid(pid, &status, WNOHANG);
    } while (done < 0 && errno == EINTR);
    if (done == 0) {
        return std::nullopt;
    }
    if (done < 0) {
        return 0;  // reaped elsewhere: no status to be had, so no failure to report
    }
    if (WIFEXITED(status)) {
        return WEXITSTATUS(status);
    }
    return 128 + WTERMSIG(status);
}

class SpawnSetup {
  public:
    SpawnSetup() {
        ::posix_spawn_file_actions_init(&actions_);
        ::posix_spawnattr_init(&attributes_);
    }
    ~SpawnSetup() {
        ::posix_spawn_file_actions_destroy(&actions_);
        ::posix_spawnattr_destroy(&attributes_);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    // Standard streams on /dev/null, default signal handling and mask, a new session.
    int prepare() {
        int rc = ::posix_spawn_file_actions_addopen(&actions_, 0, "/dev/null", O_RDONLY, 0);
        if (rc == 0) {
            rc = ::posix_spawn_file_actions_addopen(&actions_, 1, "/dev/null", O_WRONLY, 0);
        }
        if (rc == 0) {
            rc = ::posix_spawn_file_actions_adddup2(&actions_, 1, 2);
        }
        sigset_t none;
        sigset_t all;
        sigemptyset(&none);
        sigfillset(&all);
        if (rc == 0) {
            rc = ::posix_spawnattr_setsigmask(&attributes_, &none);
        }
        if (rc == 0) {
            rc = ::posix_spawnattr_setsigdefault(&attributes_, &all);
        }
        if (rc == 0) {
            rc = ::posix_spawnattr_setflags(
                &attributes_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID);
        }
        return rc;
    }
    const posix_spawn_file_actions_t* actions() const { return &actions_; }
    const posix_spawnattr_t* attributes() const { return &attributes_; }

  private:
    posix_spawn_file_actions_t actions_;
    posix_spawnattr_t attributes_;
};

}  // namespace

HandlerCommand mailHandlerCommand(const std::string& url) {
    return {"xdg-open", {url}};
}

std::size_t mailHandlerUrlLimit() {
    return kArgumentLimit - 1;
}

Status startMailHandler(const std::string& url) {
    const HandlerCommand command = mailHandlerCommand(url);
    std::vector<std::string> words{command.program};
    words.insert(words.end(), command.args.begin(), command.args.end());
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);

    SpawnSetup setup;
    int rc = setup.prepare();
    pid_t pid = 0;
    if (rc == 0) {
        rc = ::posix_spawnp(&pid, command.program.c_str(), setup.actions(), setup.attributes(),
                            argv.data(), environ);
    }
    if (rc != 0) {
        return Error("start \"" + command.program + "\": " + std::strerror(rc), "start_failed");
    }
    Status verdict = judgeHandler(
        command.program, [pid] { return exitedNow(pid); }, kHandlerPatience,
        std::chrono::milliseconds(50));
    if (verdict && !exitedNow(pid)) {
        // Still running: reaped when it ends. Without a thread for that it stays a zombie
        // until this program ends, which costs nothing else.
        kv::startDetachedTask([pid] {
            while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
            }
        });
    }
    return verdict;
}

}  // namespace kv::services
