/*
 * Drives an external shell script to build, query, alter and remove a network lab, and runs
 * programs inside its client namespace. Lab::start picks an id, has the script bring the lab up,
 * then parses the facts it prints into the Lab; later calls pass that id back to the script.
 * Programs enter the lab through an "ip netns exec" prefix, either waited for by
 * platform::runProcess or spawned as a ClientProcess that is polled until it ends. The test
 * fixture ties this together: it checks that a lab can be built, starts one, and removes it after
 * the test.
 */
#include "netlab/lab.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include <charconv>
#include <filesystem>
#include <random>

#include "common/text.h"

// POSIX leaves this declaration to the program. startInClient passes it on so that the child
// inherits this process's environment.
extern char** environ;

namespace kv::netlab {

namespace {

// A fresh lab id: "t" and seven random letters or digits.
std::string newLabId() {
    static constexpr std::string_view kAlphabet = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device random;
    // Both bounds are inclusive, hence the minus one: 36 characters give indexes 0 to 35.
    std::uniform_int_distribution<std::size_t> pick(0, kAlphabet.size() - 1);
    std::string id = "t";
    for (int i = 0; i < 7; ++i) {
        id += kAlphabet[pick(random)];
    }
    return id;
}

// Call this only for a run that failed: exit status 0 would be worded as a failure too. The
// script's error output is preferred, and its standard output stands in when that is empty.
std::string failureText(const Result<platform::ProcessOutput>& run) {
    if (!run) {
        return run.error().text();
    }
    return "netlab.sh exited with status " + decimal(run->exitCode) + ": " +
           std::string(trimSpace(run->err.empty() ? run->out : run->err));
}

Status scriptStatus(const std::vector<std::string>& args) {
    auto run = runNetlabScript(args);
    if (!run || run->exitCode != 0) {
        return Error(failureText(run));
    }
    return {};
}

// A program that cannot be started counts as false, just like one that exits with a nonzero
// status, so a missing tool needs no separate check.
bool succeeds(const std::string& program, const std::vector<std::string>& args) {
    platform::ProcessOptions quiet;
    quiet.stderrMode = platform::StderrMode::Discard;
    auto run = platform::runProcess(program, args, quiet);
    return run.ok() && run->exitCode == 0;
}

Result<int> wholeNumber(std::string_view text) {
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be consumed: "15ms" parses as 15 but stops before "ms", so it is
    // refused. A number too large for int is refused through ec, while "-5" is accepted.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) {
        return Error("not a whole number: " + quote(text));
    }
    return value;
}

// "address delay dns-name" of a host line ("-" for no name).
Result<LabFarHost> parseFarHostLine(std::string_view name, std::string_view value) {
    std::vector<std::string_view> words = splitAll(value, " ");
    if (words.size() != 3) {
        return Error("far host line: " + quote(value));
    }
    auto delay = wholeNumber(words[1]);
    if (!delay) {
        return delay.error();
    }
    LabFarHost host;
    host.name = std::string(name);
    host.address = std::string(words[0]);
    host.delay = std::chrono::milliseconds(*delay);
    host.dnsName = words[2] == "-" ? std::string() : std::string(words[2]);
    return host;
}

}  // namespace

// The pointer refers into farHosts, so it lasts only while these facts live and that vector is
// unchanged. Addresses are not matched, and an unknown name gives null.
const LabFarHost* LabFacts::farHost(std::string_view name) const {
    for (const LabFarHost& h : farHosts) {
        if (h.name == name) {
            return &h;
        }
    }
    return nullptr;
}

// Repeated "host." and "name." keys add entries, while a repeated single key overwrites the
// earlier value. One malformed line fails the whole parse.
Result<LabFacts> parseLabFacts(std::string_view text) {
    LabFacts facts;
    for (std::string_view line : splitLines(text)) {
        line = trimSpace(line);
        if (line.empty()) {
            continue;
        }
        // The first '=' splits the line, so a value may itself contain one: "name.a=b=c" has the
        // key "name.a" and the value "b=c".
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos) {
            return Error("lab facts: a line without '=': " + quote(line));
        }
        const std::string_view key = line.substr(0, eq);
        const std::string value(line.substr(eq + 1));
        if (key.starts_with("host.")) {
            auto host = parseFarHostLine(key.substr(5), value);
            if (!host) {
                return host.error();
            }
            facts.farHosts.push_back(std::move(*host));
        } else if (key.starts_with("name.")) {
            facts.names.emplace_back(std::string(key.substr(5)), value);
        } else if (key == "prefix") {
            auto prefix = wholeNumber(value);
            if (!prefix) {
                return prefix.error();
            }
            facts.prefix = *prefix;
        } else {
            // Maps each plain text key to the field it fills. A key not listed here matches
            // nothing and is ignored, so the script can print more facts without breaking this
            // parser.
            const std::pair<std::string_view, std::string*> fields[] = {
                {"id", &facts.id},
                {"client_namespace", &facts.clientNamespace},
                {"router_namespace", &facts.routerNamespace},
                {"client_interface", &facts.clientInterface},
                {"client_address", &facts.clientAddress},
                {"gateway", &facts.gateway},
                {"resolver", &facts.resolver},
                {"domain", &facts.domain},
            };
            for (const auto& [name, field] : fields) {
                if (key == name) {
                    *field = value;
                }
            }
        }
    }
    // Only these four are required; the other text fields may stay empty and prefix may stay 0.
    if (facts.id.empty() || facts.clientNamespace.empty() || facts.gateway.empty() ||
        facts.resolver.empty()) {
        return Error("lab facts: id, client namespace, gateway or resolver missing");
    }
    return facts;
}

std::vector<std::string> netlabCommand(const std::vector<std::string>& args) {
    // The path macros must expand to string literals, since the first is joined to
    // "NETLAB_RESPONDER=" at compile time. Going through env sets the variable for the script
    // alone, not for this process.
    std::vector<std::string> command = {"env", "NETLAB_RESPONDER=" NETLAB_RESPONDER_PATH, "bash",
                                        NETLAB_SCRIPT_PATH};
    command.insert(command.end(), args.begin(), args.end());
    return command;
}

Result<platform::ProcessOutput> runNetlabScript(const std::vector<std::string>& args) {
    std::vector<std::string> command = netlabCommand(args);
    return platform::runProcess(command.front(),
                                std::vector<std::string>(command.begin() + 1, command.end()));
}

std::optional<std::string> Lab::unavailableReason() {
    // Root is checked before the namespace probe, which would otherwise fail for lack of privilege
    // and give a misleading reason.
    if (::geteuid() != 0) {
        return "the network lab needs root (network namespaces); run the tests as root to "
               "include the lab tests";
    }
    std::error_code ec;
    if (!std::filesystem::exists("/dev/net/tun", ec)) {
        return "this machine has no TUN devices (/dev/net/tun), which the lab's far hosts need";
    }
    // The probe's namespace holds only the "true" command and disappears when that exits.
    if (!succeeds("unshare", {"--net", "true"})) {
        return "network namespaces cannot be created here (unshare --net fails)";
    }
    if (!succeeds("dnsmasq", {"--version"})) {
        return "dnsmasq, the lab's resolver, is not installed (scripts/setup.sh installs it)";
    }
    return std::nullopt;
}

Result<std::unique_ptr<Lab>> Lab::start() {
    // The id is chosen here rather than by the script, so that a lab which came up only partly can
    // still be taken down by name.
    const std::string id = newLabId();
    auto up = runNetlabScript({"up", "--id", id});
    if (!up || up->exitCode != 0) {
        (void)runNetlabScript({"down", "--id", id});
        return Error("lab " + id + " did not come up: " + failureText(up));
    }
    auto factsRun = runNetlabScript({"facts", "--id", id});
    Result<LabFacts> facts = factsRun && factsRun->exitCode == 0
                                 ? parseLabFacts(factsRun->out)
                                 : Result<LabFacts>(Error(failureText(factsRun)));
    if (!facts) {
        (void)runNetlabScript({"down", "--id", id});
        return Error("lab " + id + ": " + facts.error().text());
    }
    // The constructor is private, which rules out std::make_unique.
    return std::unique_ptr<Lab>(new Lab(std::move(*facts)));
}

// A destructor cannot report a failed removal; call stop() first to see its status.
Lab::~Lab() {
    (void)stop();
}

std::vector<std::string> Lab::clientCommand(const std::vector<std::string>& command) const {
    std::vector<std::string> full = {"ip", "netns", "exec", facts_.clientNamespace};
    full.insert(full.end(), command.begin(), command.end());
    return full;
}

Result<platform::ProcessOutput> Lab::runInClient(std::string_view program,
                                                 const std::vector<std::string>& args,
                                                 const platform::ProcessOptions& options) const {
    std::vector<std::string> command = clientCommand({std::string(program)});
    command.insert(command.end(), args.begin(), args.end());
    return platform::runProcess(
        command.front(), std::vector<std::string>(command.begin() + 1, command.end()), options);
}

Result<std::unique_ptr<ClientProcess>> Lab::startInClient(
    const std::vector<std::string>& command, const std::vector<std::string>& environment,
    const std::string& outputFile) const {
    if (command.empty()) {
        return Error("no command to start in lab " + id());
    }
    // env sits after the namespace prefix so that the NAME=value words apply to the command and
    // not to ip.
    std::vector<std::string> words = {"ip", "netns", "exec", facts_.clientNamespace, "env"};
    words.insert(words.end(), environment.begin(), environment.end());
    words.insert(words.end(), command.begin(), command.end());
    // These pointers refer into the strings of words, which must stay unchanged until the spawn
    // below.
    std::vector<char*> argv;
    for (std::string& w : words) {
        argv.push_back(w.data());
    }
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    const std::string output = outputFile.empty() ? "/dev/null" : outputFile;
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    // File actions run in the order added, so descriptor 1 is already the output file here.
    // Sharing one open file keeps the two streams from overwriting each other.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    // The error number is returned, not left in errno. It covers starting ip only; a command that
    // cannot be run inside the namespace shows up later as an exit status.
    int failed = ::posix_spawnp(&pid, "ip", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) {
        return Error("start in lab " + id() + ": " + std::strerror(failed));
    }
    return std::unique_ptr<ClientProcess>(new ClientProcess(pid));
}

ClientProcess::~ClientProcess() {
    (void)stop();
}

// Polls every 10 ms and checks at least once, even with a zero timeout. The status is kept because
// a child can be reaped only once; later calls return it at once.
std::optional<int> ClientProcess::wait(std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!status_) {
        int raw = 0;
        pid_t done = ::waitpid(pid_, &raw, WNOHANG);
        if (done == pid_) {
            // An exit with 3 gives 3; an end by SIGTERM, signal 15, gives 143.
            status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
        } else if (done < 0 && errno != EINTR) {
            status_ = -1;  // not a child of this process any more
        } else if (std::chrono::steady_clock::now() >= end) {
            break;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    return status_;
}

std::optional<int> ClientProcess::stop(int signal) {
    // Once the child is reaped its pid may belong to another process, so no signal may be sent.
    if (status_) {
        return status_;
    }
    ::kill(pid_, signal);
    if (auto ended = wait(std::chrono::seconds(5))) {
        return ended;
    }
    ::kill(pid_, SIGKILL);
    // Can still be empty if the process has not ended five seconds after SIGKILL, which makes ten
    // seconds the longest stop.
    return wait(std::chrono::seconds(5));
}

Status Lab::setDelay(std::string_view host, std::chrono::milliseconds delay) {
    // The script receives the delay as a bare count of milliseconds, so 150 ms is passed as "150".
    return scriptStatus({"delay", "--id", id(), std::string(host), decimal(delay.count())});
}

Status Lab::silence(std::string_view host) {
    return scriptStatus({"silence", "--id", id(), std::string(host)});
}

Status Lab::restore(std::string_view host) {
    return scriptStatus({"restore", "--id", id(), std::string(host)});
}

Result<std::string> Lab::status() const {
    auto run = runNetlabScript({"status", "--id", id()});
    if (!run || run->exitCode != 0) {
        return Error(failureText(run));
    }
    return run->out;
}

Status Lab::stop() {
    if (stopped_) {
        return {};
    }
    // Set before the script runs, so removal is tried once: later calls, the destructor's
    // included, return success without running it again.
    stopped_ = true;
    return scriptStatus({"down", "--id", id()});
}

void NetLabTest::SetUp() {
    // Skipping returns from SetUp and keeps the test body from running, so lab() is not reached
    // with a null lab_.
    if (auto why = Lab::unavailableReason()) {
        GTEST_SKIP() << *why;
    }
    auto started = Lab::start();
    ASSERT_TRUE(started.ok()) << started.error().text();
    lab_ = std::move(*started);
}

void NetLabTest::TearDown() {
    // TearDown also runs after a skip or a failed start, when there is no lab. Stopping explicitly
    // turns a failed removal into a test failure, which the destructor would discard.
    if (lab_) {
        Status stopped = lab_->stop();
        EXPECT_TRUE(stopped.ok()) << stopped.error().text();
    }
}

}  // namespace kv::netlab
