// Process runner on Linux: fork and exec with pipes. The program is looked up on PATH
// before the fork, so that the child only calls async-signal-safe functions. A
// close-on-exec error pipe tells a failed exec (reported as a start failure) from a
// program that ran and exited with 127. The child leads a process group of its own, so
// that a child that passes its time limit is ended together with whatever it started.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <thread>

#include "common/text.h"
#include "platform/child_environment.h"
#include "platform/process.h"

extern char** environ;

namespace kv::platform {

namespace {

using Clock = std::chrono::steady_clock;

// A file descriptor closed when it goes out of scope.
class Fd {
  public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    Fd(Fd&& other) noexcept : fd_(other.release()) {}
    Fd& operator=(Fd&& other) noexcept {
        if (this != &other) {
            reset(other.release());
        }
        return *this;
    }
    ~Fd() { reset(); }

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    int release() {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void reset(int fd = -1) {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = fd;
    }

  private:
    int fd_ = -1;
};

struct Pipe {
    Fd read;
    Fd write;
};

Error systemError(std::string_view what, int err, std::string code = {}) {
    return Error(std::string(what) + ": " + std::strerror(err), std::move(code));
}

Result<Pipe> makePipe() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        return systemError("pipe", errno, std::string(kStartFailed));
    }
    Pipe p;
    p.read.reset(fds[0]);
    p.write.reset(fds[1]);
    return p;
}

Result<Fd> openDevNull(int flags) {
    int fd = ::open("/dev/null", flags | O_CLOEXEC);
    if (fd < 0) {
        return systemError("open /dev/null", errno, std::string(kStartFailed));
    }
    return Fd(fd);
}

bool isExecutableFile(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return false;
    }
    return ::access(path.c_str(), X_OK) == 0;
}

Error startError(std::string_view program, std::string_view cause) {
    return Error("start " + quote(program) + ": " + std::string(cause), std::string(kStartFailed));
}

// The path to exec: a name with a slash is used as given (relative to the caller's
// working directory); a bare name is searched in PATH like the shell does.
Result<std::string> findProgram(std::string_view program) {
    if (program.empty()) {
        return startError(program, "empty program name");
    }
    std::string name(program);
    if (name.find('/') != std::string::npos) {
        if (name.front() != '/') {
            char cwd[4096];
            if (::getcwd(cwd, sizeof cwd) == nullptr) {
                return startError(program, std::strerror(errno));
            }
            name = std::string(cwd) + "/" + name;
        }
        return name;
    }
    const char* pathEnv = ::getenv("PATH");
    std::string_view searchPath = pathEnv != nullptr ? pathEnv : "/usr/local/bin:/usr/bin:/bin";
    for (std::string_view dir : splitAll(searchPath, ":")) {
        std::string candidate = dir.empty() ? std::string(".") : std::string(dir);
        candidate += '/';
        candidate += name;
        if (isExecutableFile(candidate)) {
            return candidate;
        }
    }
    return startError(program, "executable file not found in $PATH");
}

// Closes every descriptor from 3 upwards except `keep` (the error pipe). Runs in the
// child between fork and exec, so only system calls.
void closeInheritedDescriptors(int keep) {
    auto closeRange = [](unsigned first, unsigned last) {
        if (first > last) {
            return;
        }
        if (::syscall(SYS_close_range, first, last, 0) == 0) {
            return;
        }
        long max = ::sysconf(_SC_OPEN_MAX);
        if (max < 0 || max > 65536) {
            max = 65536;
        }
        for (unsigned fd = first; fd <= last && fd < static_cast<unsigned>(max); ++fd) {
            ::close(static_cast<int>(fd));
        }
    };
    closeRange(3, static_cast<unsigned>(keep) - 1);
    closeRange(static_cast<unsigned>(keep) + 1, ~0U);
}

// Puts `fd` on `target` in the child, without close-on-exec.
bool placeDescriptor(int fd, int target) {
    if (fd == target) {
        int flags = ::fcntl(fd, F_GETFD);
        return flags >= 0 && ::fcntl(fd, F_SETFD, flags & ~FD_CLOEXEC) == 0;
    }
    return ::dup2(fd, target) == target;
}

// What went wrong in the child before the program took over.
enum ChildStage : int { kStageSetup = 1, kStageChdir = 2, kStageExec = 3 };

[[noreturn]] void childFail(int errorFd, int stage) {
    int report[2] = {stage, errno};
    ssize_t written = ::write(errorFd, report, sizeof report);
    (void)written;
    ::_exit(127);
}

// What the child needs, prepared before the fork.
struct ChildSetup {
    const char* path = nullptr;
    char* const* argv = nullptr;
    char* const* envp = nullptr;
    const char* workingDirectory = nullptr;  // nullptr: keep
    int stdinFd = -1;
    int stdoutFd = -1;
    int stderrFd = -1;
    int errorFd = -1;
    bool ownGroup = false;  // lead a new process group
};

[[noreturn]] void runChild(const ChildSetup& s) {
    // A clean signal state: default dispositions for signals the caller may ignore,
    // and nothing blocked.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::signal(SIGPIPE, SIG_DFL);
    if (s.ownGroup) {
        ::setpgid(0, 0);
    }
    // Move the error pipe out of the way of 0, 1 and 2 first.
    int errorFd = s.errorFd;
    if (errorFd <= 2) {
        errorFd = ::fcntl(errorFd, F_DUPFD_CLOEXEC, 3);
        if (errorFd < 0) {
            ::_exit(127);
        }
    }
    int in = s.stdinFd, out = s.stdoutFd, err = s.stderrFd;
    // Sources that sit on 0..2 are duplicated above 2 so that placing one does not
    // overwrite another.
    for (int* fd : {&in, &out, &err}) {
        if (*fd <= 2) {
            int moved = ::fcntl(*fd, F_DUPFD_CLOEXEC, 3);
            if (moved < 0) {
                childFail(errorFd, kStageSetup);
            }
            *fd = moved;
        }
    }
    if (!placeDescriptor(in, 0) || !placeDescriptor(out, 1) || !placeDescriptor(err, 2)) {
        childFail(errorFd, kStageSetup);
    }
    closeInheritedDescriptors(errorFd);
    if (s.workingDirectory != nullptr && ::chdir(s.workingDirectory) != 0) {
        childFail(errorFd, kStageChdir);
    }
    ::execve(s.path, s.argv, s.envp);
    childFail(errorFd, kStageExec);
}

// This process's environment without the logger's settings (child_environment.h), and
// the pointers execve takes to it.
struct ChildEnvironment {
    std::vector<std::string> entries;
    std::vector<char*> pointers;

    ChildEnvironment() {
        std::vector<std::string> all;
        for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
            all.emplace_back(*e);
        }
        entries = childEnvironment(all, false);
        pointers.reserve(entries.size() + 1);
        for (std::string& entry : entries) {
            pointers.push_back(entry.data());
        }
        pointers.push_back(nullptr);
    }
    ChildEnvironment(const ChildEnvironment&) = delete;
    ChildEnvironment& operator=(const ChildEnvironment&) = delete;
};

std::vector<char*> makeArgv(const std::string& program, const std::vector<std::string>& args) {
    std::vector<char*> argv;
    argv.reserve(args.size() + 2);
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    return argv;
}

// What every start of a program prepares before its fork: the path to exec, standard
// input from /dev/null, the pipe on which the child reports a failed exec, the argument
// vector and the environment. The child's setup points into it, so it stays in place.
struct ChildStart {
    std::string programName;
    std::string path;
    Fd stdinNull;
    Pipe execPipe;
    std::vector<char*> argv;
    ChildEnvironment environment;

    ChildStart() = default;
    ChildStart(const ChildStart&) = delete;
    ChildStart& operator=(const ChildStart&) = delete;

    Status prepare(std::string_view program, const std::vector<std::string>& args) {
        Result<std::string> found = findProgram(program);
        if (!found) {
            return found.error();
        }
        path = std::move(*found);
        Result<Fd> devNull = openDevNull(O_RDONLY);
        if (!devNull) {
            return devNull.error();
        }
        stdinNull = std::move(*devNull);
        Result<Pipe> errorPipe = makePipe();
        if (!errorPipe) {
            return errorPipe.error();
        }
        execPipe = std::move(*errorPipe);
        programName = std::string(program);
        argv = makeArgv(programName, args);
        return {};
    }

    // The child's setup with the program, its arguments and environment, standard input
    // and the error pipe; the caller adds standard output and error and the rest.
    ChildSetup setup() const {
        ChildSetup s;
        s.path = path.c_str();
        s.argv = argv.data();
        s.envp = environment.pointers.data();
        s.stdinFd = stdinNull.get();
        s.errorFd = execPipe.write.get();
        return s;
    }
};

// Waits for the child; false when its status cannot be had (SIGCHLD ignored by the
// process, so the system reaped it already).
bool waitForChild(pid_t pid, int* status) {
    while (::waitpid(pid, status, 0) < 0) {
        if (errno != EINTR) {
            return false;
        }
    }
    return true;
}

// Reads the error pipe until the exec closes it. Empty text when the exec succeeded,
// else what failed in the child.
std::string readChildFailure(int fd, const ProcessOptions* options) {
    int report[2] = {0, 0};
    std::size_t got = 0;
    char* bytes = reinterpret_cast<char*>(report);
    while (got < sizeof report) {
        ssize_t n = ::read(fd, bytes + got, sizeof report - got);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    if (got == 0) {
        return {};
    }
    std::string cause = got == sizeof report ? std::strerror(report[1]) : "child setup failed";
    if (report[0] == kStageChdir && options != nullptr) {
        return "working directory " + quote(options->workingDirectory) + ": " + cause;
    }
    return cause;
}

int exitCodeOf(int status) {
    if (WIFEXITED(status)) {
        return WEXITSTATUS(status);
    }
    if (WIFSIGNALED(status)) {
        return 128 + WTERMSIG(status);  // as the shell reports a killed program
    }
    return -1;
}

// Milliseconds until `deadline` for poll: -1 (wait on) without one, 0 once passed.
int pollTimeout(const std::optional<Clock::time_point>& deadline) {
    if (!deadline) {
        return -1;
    }
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now());
    if (left.count() <= 0) {
        return 0;
    }
    return left.count() > 60000 ? 60000 : static_cast<int>(left.count());
}

bool passed(const std::optional<Clock::time_point>& deadline) {
    return deadline && Clock::now() >= *deadline;
}

// Reads both pipes until both reach end of file; poll keeps a child that fills one
// pipe while we wait on the other from blocking. False when the deadline passed first.
bool drainPipes(Fd& outRead, std::string& out, Fd& errRead, std::string& err,
                const std::optional<Clock::time_point>& deadline) {
    char buffer[65536];
    while (outRead.valid() || errRead.valid()) {
        if (passed(deadline)) {
            return false;
        }
        pollfd fds[2];
        nfds_t count = 0;
        Fd* owners[2];
        std::string* sinks[2];
        if (outRead.valid()) {
            fds[count] = {outRead.get(), POLLIN, 0};
            owners[count] = &outRead;
            sinks[count++] = &out;
        }
        if (errRead.valid()) {
            fds[count] = {errRead.get(), POLLIN, 0};
            owners[count] = &errRead;
            sinks[count++] = &err;
        }
        const int ready = ::poll(fds, count, pollTimeout(deadline));
        if (ready < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        for (nfds_t i = 0; i < count; ++i) {
            if (fds[i].revents == 0) {
                continue;
            }
            ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, static_cast<std::size_t>(n));
            } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
                owners[i]->reset();
            }
        }
    }
    outRead.reset();
    errRead.reset();
    return true;
}

// Waits for the child until the deadline; false when it is still running then (or its
// status cannot be had, as in waitForChild). `exited` tells the two apart.
bool waitForChildUntil(pid_t pid, int* status, const std::optional<Clock::time_point>& deadline,
                       bool* exited) {
    *exited = true;
    if (!deadline) {
        return waitForChild(pid, status);
    }
    for (;;) {
        const pid_t got = ::waitpid(pid, status, WNOHANG);
        if (got == pid) {
            return true;
        }
        if (got < 0 && errno != EINTR) {
            return false;
        }
        if (passed(deadline)) {
            *exited = false;
            return false;
        }
        // The child closed its output and has not exited yet: a short nap between looks.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Ends a child that passed its time limit, with every process of its group, and reaps it.
void endChild(pid_t pid) {
    ::kill(-pid, SIGKILL);
    ::kill(pid, SIGKILL);  // in case it left its group
    int status = 0;
    (void)waitForChild(pid, &status);
}

}  // namespace

Result<ProcessOutput> runProcess(std::string_view program, const std::vector<std::string>& args,
                                 const ProcessOptions& options) {
    ChildStart start;
    if (Status s = start.prepare(program, args); !s.ok()) {
        return s.error();
    }
    Result<Pipe> outPipe = makePipe();
    if (!outPipe) {
        return outPipe.error();
    }
    Pipe errPipe;
    Fd devNullOut;
    int childStderr = outPipe->write.get();
    if (options.stderrMode == StderrMode::Separate) {
        Result<Pipe> p = makePipe();
        if (!p) {
            return p.error();
        }
        errPipe = std::move(*p);
        childStderr = errPipe.write.get();
    } else if (options.stderrMode == StderrMode::Discard) {
        Result<Fd> n = openDevNull(O_WRONLY);
        if (!n) {
            return n.error();
        }
        devNullOut = std::move(*n);
        childStderr = devNullOut.get();
    }

    ChildSetup setup = start.setup();
    setup.workingDirectory =
        options.workingDirectory.empty() ? nullptr : options.workingDirectory.c_str();
    setup.stdoutFd = outPipe->write.get();
    setup.stderrFd = childStderr;
    setup.ownGroup = true;

    std::optional<Clock::time_point> deadline;
    if (options.timeLimit.count() > 0) {
        deadline = Clock::now() + options.timeLimit;
    }
    pid_t pid = ::fork();
    if (pid < 0) {
        return startError(program, std::strerror(errno));
    }
    if (pid == 0) {
        runChild(setup);
    }
    // Also here, so that the group exists before any kill below, whoever runs first.
    ::setpgid(pid, pid);
    // Parent: drop the child's ends so that end of file arrives when the child exits.
    start.execPipe.write.reset();
    outPipe->write.reset();
    errPipe.write.reset();
    devNullOut.reset();
    start.stdinNull.reset();

    std::string failure = readChildFailure(start.execPipe.read.get(), &options);
    if (!failure.empty()) {
        int status = 0;
        (void)waitForChild(pid, &status);
        return startError(program, failure);
    }

    ProcessOutput result;
    int status = 0;
    bool exited = true;
    bool reaped = false;
    if (drainPipes(outPipe->read, result.out, errPipe.read, result.err, deadline)) {
        reaped = waitForChildUntil(pid, &status, deadline, &exited);
    } else {
        exited = false;
    }
    if (!exited) {
        outPipe->read.reset();
        errPipe.read.reset();
        endChild(pid);
        result.timedOut = true;
        result.exitCode = -1;
        return result;
    }
    // An exit status that cannot be had is not reported as success.
    result.exitCode = reaped ? exitCodeOf(status) : -1;
    return result;
}

Status startDetached(std::string_view program, const std::vector<std::string>& args) {
    ChildStart start;
    if (Status s = start.prepare(program, args); !s.ok()) {
        return s.error();
    }
    Result<Fd> devNullOut = openDevNull(O_WRONLY);
    if (!devNullOut) {
        return devNullOut.error();
    }
    ChildSetup setup = start.setup();
    setup.stdoutFd = devNullOut->get();
    setup.stderrFd = devNullOut->get();

    // Double fork: the middle process exits at once and is reaped here; the program
    // itself is adopted by init, so it never becomes our zombie.
    pid_t middle = ::fork();
    if (middle < 0) {
        return startError(program, std::strerror(errno));
    }
    if (middle == 0) {
        ::setsid();
        pid_t child = ::fork();
        if (child == 0) {
            runChild(setup);
        }
        ::_exit(child < 0 ? 127 : 0);
    }
    start.execPipe.write.reset();
    int status = 0;
    if (waitForChild(middle, &status) && (!WIFEXITED(status) || WEXITSTATUS(status) != 0)) {
        return startError(program, "fork failed");
    }
    std::string failure = readChildFailure(start.execPipe.read.get(), nullptr);
    if (!failure.empty()) {
        return startError(program, failure);
    }
    return {};
}

}  // namespace kv::platform
