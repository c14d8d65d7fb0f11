// End to end on Linux: two network namespaces joined by a veth pair (a second pair where a
// test needs two interfaces); a sender in one announces LLDP and CDP every half second;
// jackprobe captures in the other and reports them. Needs root (CI runs as root); skipped
// with a message where namespaces cannot be made. Nothing leaves the two namespaces.

#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include "discovery/pcapng_reader.h"
#include "jackprobe/run.h"
#include "platform/process.h"
#include "run_test_support.h"
#include "support/files.h"
#include "support/scoped_env.h"
#include "support/scratch_dir.h"

// POSIX leaves this declaration to the program. It is passed to the spawn calls below, so a child
// sees the environment as it is at that moment, including a TMPDIR set by ScopedEnv.
extern char** environ;

namespace jackprobe {

using namespace kv::discovery;
namespace {

namespace fs = std::filesystem;

// Runs the first element of `args` with the rest as its arguments and gives back the captured
// output and the exit code. `args` must not be empty. A program that ran and failed is still an ok
// result here, so callers check exitCode themselves.
kv::Result<kv::platform::ProcessOutput> run(const std::vector<std::string>& args,
                                            const std::string& cwd = {}) {
    kv::platform::ProcessOptions options;
    options.workingDirectory = cwd;
    return kv::platform::runProcess(
        args.front(), std::vector<std::string>(args.begin() + 1, args.end()), options);
}

// True when the command could be run and ended with status 0. Its output is dropped, so a failing
// setup step shows in the test log without the command's own message.
bool ok(const std::vector<std::string>& args) {
    auto r = run(args);
    return r.ok() && r->exitCode == 0;
}

// The program itself on the shipped sample capture; the Windows build's test under Wine
// compares with the same golden files.
TEST(JackprobeProgram, DecodesTheShippedSample) {
    auto json = run({JACKPROBE_EXE, "-j", JACKPROBE_SAMPLE});
    ASSERT_TRUE(json.ok()) << json.error().text();
    EXPECT_EQ(json->exitCode, 0);
    // The program ends the JSON with a newline that the golden text does not have.
    EXPECT_EQ(json->out, runtest::golden("sample.json") + "\n");
    EXPECT_EQ(json->err, "");
    auto text = run({JACKPROBE_EXE, JACKPROBE_SAMPLE});
    ASSERT_TRUE(text.ok()) << text.error().text();
    EXPECT_EQ(text->exitCode, 0);
    // The text report starts with the banner, while the JSON above comes without it, so that
    // standard output can be parsed as it is.
    EXPECT_EQ(text->out, runtest::bannerBlock() + runtest::golden("sample_report.txt"));
}

// Where the program's standard output goes.
enum class Output { Full, ClosedPipe, File };

// Runs the program with standard output as asked and standard error in `errPath`; the
// exit status, or 128 plus the signal that ended it.
int runWithOutput(const std::vector<std::string>& options, Output to, const std::string& outPath,
                  const std::string& errPath) {
    std::vector<std::string> args = {JACKPROBE_EXE};
    args.insert(args.end(), options.begin(), options.end());
    // posix_spawn wants mutable char pointers ending in a null. They point into `args`, which must
    // therefore stay unchanged until the spawn is done.
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    int pipeEnds[2] = {-1, -1};
    if (to == Output::ClosedPipe) {
        // With the read end closed before the child starts, the child's first write to the pipe
        // fails at once instead of filling a buffer. That makes the outcome independent of timing.
        EXPECT_EQ(::pipe(pipeEnds), 0);
        ::close(pipeEnds[0]);  // nobody reads
        posix_spawn_file_actions_adddup2(&files, pipeEnds[1], 1);
    } else {
        // A write to /dev/full fails with ENOSPC, which stands in for a full disk. The create and
        // truncate flags matter for the ordinary file.
        posix_spawn_file_actions_addopen(&files, 1,
                                         to == Output::Full ? "/dev/full" : outPath.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
    }
    posix_spawn_file_actions_addopen(&files, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    pid_t child = 0;
    const int spawned = ::posix_spawn(&child, JACKPROBE_EXE, &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    // The child has its own copy by now. The ends are still -1 when no pipe was made.
    if (pipeEnds[1] >= 0) {
        ::close(pipeEnds[1]);
    }
    EXPECT_EQ(spawned, 0);
    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    // Keeps a normal exit apart from a death by signal: a child ended by SIGTERM, number 15, gives
    // 143.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Standard output on a full device or into a pipe nobody reads, and a live capture that
// fails: the status, standard error, and no temporary folder left. Needs no root: a live
// capture whose banner cannot be written, or whose interface is unknown, captures nothing.
TEST(JackprobeProgram, OutputFailuresAndAFailedCapture) {
    if (!fs::exists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full here to stand for a full disk";
    }
    kv::testsupport::ScratchDir scratch("program-output");
    const fs::path temp = scratch.path() / "tmp";
    fs::create_directories(temp);
    // The children inherit this, so their temporary folders are made inside the scratch folder,
    // where the check at the end of each case can find any that remain.
    kv::testsupport::ScopedEnv tmpdir("TMPDIR", temp.string());
    // The reason is taken from strerror because its wording belongs to the C library, not to the
    // program.
    const std::string full =
        "jackprobe: cannot write the output: " + std::string(std::strerror(ENOSPC)) + "\n";
    const struct {
        const char* name;
        std::vector<std::string> args;
        Output to;
        int status;
        std::string err;  // standard error starts with this; empty: nothing at all
    } cases[] = {
        {"text report on a full device", {JACKPROBE_SAMPLE}, Output::Full, 1, full},
        {"JSON on a full device", {"-j", JACKPROBE_SAMPLE}, Output::Full, 1, full},
        {"help on a full device", {"-h"}, Output::Full, 1, full},
        {"live capture on a full device", {"-duration", "0s"}, Output::Full, 1, full},
        {"text report into a closed pipe",
         {JACKPROBE_SAMPLE},
         Output::ClosedPipe,
         kClosedOutputStatus,
         ""},
        {"JSON into a closed pipe",
         {"-j", JACKPROBE_SAMPLE},
         Output::ClosedPipe,
         kClosedOutputStatus,
         ""},
        {"live capture into a closed pipe",
         {"-duration", "0s"},
         Output::ClosedPipe,
         kClosedOutputStatus,
         ""},
        {"live capture on an unknown interface",
         {"-i", "nosuch0", "-j"},
         Output::File,
         1,
         "capture failed: unknown interface nosuch0 (interfaces here: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both files are opened with O_TRUNC when they are used, so one case does not read the
        // standard error of the case before.
        const int status = runWithOutput(c.args, c.to, scratch.str("out"), scratch.str("err"));
        const std::string err = kv::testsupport::readFile(scratch.str("err"));
        EXPECT_EQ(status, c.status) << err;
        // Every string starts with an empty one, so the cases that expect silence need a
        // comparison of their own.
        if (c.err.empty()) {
            EXPECT_EQ(err, "");
        } else {
            EXPECT_TRUE(err.starts_with(c.err)) << err;
        }
        EXPECT_TRUE(fs::is_empty(temp)) << "a temporary folder is left behind";
    }
}

// Gives each test two fresh network namespaces joined by a veth pair, with the sender's end in one
// and the probe's in the other. startSender puts announcing processes in the first, and probe runs
// jackprobe in the second and waits for it. The process ids of the senders are kept so that
// TearDown can stop them before it deletes the namespaces.
class CaptureEndToEnd : public ::testing::Test {
  protected:
    void SetUp() override {
        if (::geteuid() != 0) {
            GTEST_SKIP() << "end-to-end capture needs root to create network namespaces";
        }
        // The process id keeps test programs that run at the same time apart. The prefixes are
        // short because Linux limits an interface name to 15 characters.
        const std::string id = std::to_string(::getpid());
        nsSender = "jp-send-" + id;
        nsProbe = "jp-probe-" + id;
        vethSender = "jps" + id;
        vethProbe = "jpp" + id;
        // This first command decides whether the machine can run these tests at all. Once it has
        // worked, a failure in a later step counts as an error, not as a reason to skip.
        if (!ok({"ip", "netns", "add", nsSender})) {
            GTEST_SKIP() << "network namespaces cannot be created here (ip netns add failed)";
        }
        // Set before the remaining steps, because TearDown also runs after a failed SetUp and must
        // then remove what exists already.
        created = true;
        ASSERT_TRUE(ok({"ip", "netns", "add", nsProbe}));
        // Both ends are created directly inside their namespaces, so neither shows up among the
        // machine's own interfaces.
        ASSERT_TRUE(ok({"ip", "link", "add", vethSender, "netns", nsSender, "type", "veth", "peer",
                        "name", vethProbe, "netns", nsProbe}));
        ASSERT_TRUE(ok({"ip", "-n", nsSender, "link", "set", vethSender, "up"}));
        ASSERT_TRUE(ok({"ip", "-n", nsProbe, "link", "set", vethProbe, "up"}));
        ASSERT_TRUE(ok({"ip", "-n", nsProbe, "link", "set", "lo", "up"}));
    }

    void TearDown() override {
        // The senders go first: deleting a namespace by name does not end it while a process still
        // runs inside. Once it does end, its veth devices go with it, which also removes a second
        // pair.
        stopSenders();
        if (created) {
            (void)run({"ip", "netns", "del", nsSender});
            (void)run({"ip", "netns", "del", nsProbe});
        }
    }

    // Announces from `veth` (the sender's end of the first pair by default); `mode` as the
    // sender takes it ("lldp", "cdp", "cdp-after=<ms>", or both protocols).
    void startSender(int seconds, const std::string& mode = {}, std::string veth = {}) {
        std::vector<std::string> args = {"ip",
                                         "netns",
                                         "exec",
                                         nsSender,
                                         JACKPROBE_FRAME_SENDER,
                                         veth.empty() ? vethSender : veth,
                                         std::to_string(seconds)};
        if (!mode.empty()) {
            args.push_back(mode);
        }
        std::vector<char*> argv;
        for (std::string& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        pid_t pid = 0;
        // "ip netns exec" enters the namespace and then replaces itself with the given program, so
        // this process id is the sender's own and a later signal reaches it directly.
        ASSERT_EQ(::posix_spawnp(&pid, "ip", nullptr, nullptr, argv.data(), environ), 0);
        senders.push_back(pid);
    }

    // Ends the senders and waits for each, so that no zombie and no late announcement is left for
    // the next test. Clearing the list keeps a second call from signalling ids that may belong to
    // other processes by then.
    void stopSenders() {
        for (const pid_t pid : senders) {
            ::kill(pid, SIGTERM);
            int status = 0;
            ::waitpid(pid, &status, 0);
        }
        senders.clear();
    }

    // A second veth pair between the two namespaces; returns the sender's end.
    std::string addSecondPair() {
        // Other prefixes than in SetUp, since each namespace now holds two veth ends.
        const std::string id = std::to_string(::getpid());
        const std::string sender2 = "jpt" + id;
        vethProbe2 = "jpq" + id;
        EXPECT_TRUE(ok({"ip", "link", "add", sender2, "netns", nsSender, "type", "veth", "peer",
                        "name", vethProbe2, "netns", nsProbe}));
        EXPECT_TRUE(ok({"ip", "-n", nsSender, "link", "set", sender2, "up"}));
        EXPECT_TRUE(ok({"ip", "-n", nsProbe, "link", "set", vethProbe2, "up"}));
        return sender2;
    }

    // Runs jackprobe in the probe's namespace until it ends. A non-zero status is no failure here,
    // because some tests expect one. `cwd` matters to the runs with -keep-traces, which save their
    // capture in the working directory.
    kv::platform::ProcessOutput probe(const std::vector<std::string>& options,
                                      const std::string& cwd = {}) {
        std::vector<std::string> args = {"ip", "netns", "exec", nsProbe, JACKPROBE_EXE};
        args.insert(args.end(), options.begin(), options.end());
        auto r = run(args, cwd);
        EXPECT_TRUE(r.ok()) << r.error().text();
        return r.ok() ? *r : kv::platform::ProcessOutput{};
    }

    // vethProbe2 stays empty until addSecondPair has run.
    std::string nsSender, nsProbe, vethSender, vethProbe, vethProbe2;
    bool created = false;
    std::vector<pid_t> senders;
};

// Wall-clock time since the Unix epoch, not the steady clock, because it is compared with the time
// stamps of captured frames.
std::uint64_t nowNs() {
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                          std::chrono::system_clock::now().time_since_epoch())
                                          .count());
}

// The time stamps of the first LLDP and the first CDP frame of a kept capture (0: none).
struct FirstFrames {
    std::uint64_t lldp = 0;
    std::uint64_t cdp = 0;
};

// Reads the file in order and stops at its end or at the first read error. If the file cannot be
// opened, the test is marked as failed and both stamps stay 0.
FirstFrames firstFrames(const std::string& path) {
    FirstFrames first;
    auto source = FileSource::open(path);
    EXPECT_TRUE(source.ok());
    if (!source.ok()) {
        return first;
    }
    auto reader = PcapngReader::create(std::move(*source));
    EXPECT_TRUE(reader.ok());
    if (!reader.ok()) {
        return first;
    }
    CapturedPacket packet;
    for (auto more = reader->next(packet); more.ok() && *more; more = reader->next(packet)) {
        // The destination address is read below up to its third byte.
        if (packet.data.size() < 3) {
            continue;
        }
        // CDP goes to a multicast address that starts with 01:00:0c. Every other frame counts as
        // LLDP here, which fits a capture that holds nothing but these two protocols;
        // OutboundInterfaceKeepTraces checks that.
        const bool cdp = packet.data[0] == 0x01 && packet.data[1] == 0x00 && packet.data[2] == 0x0c;
        std::uint64_t& slot = cdp ? first.cdp : first.lldp;
        // Zero means not seen yet, so later frames of the same protocol leave the first stamp
        // alone.
        if (slot == 0) {
            slot = packet.timestamp;
        }
    }
    return first;
}

TEST_F(CaptureEndToEnd, AllEthernetInterfacesWithoutOutboundRoute) {
    // 15 seconds outlast the capture of 3 + 5 = 8 seconds, so announcements arrive during the
    // whole run.
    startSender(15);
    const auto r = probe({"-duration", "3s", "-j"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // Standard output holds exactly the JSON; the progress is on standard error.
    EXPECT_EQ(r.out, runtest::golden("sample.json") + "\n");
    // No route to the outside: no outbound interface line, every Ethernet interface.
    EXPECT_EQ(r.err,
              "NIC promiscuous mode enabled for CDP capture.\n"
              "Capturing for 8s (requested 3s + 5s margin)...\n");
}

TEST_F(CaptureEndToEnd, OutboundInterfaceKeepTraces) {
    // A default route through the veth makes it the outbound interface (nothing is sent:
    // the lookup only connects a UDP socket).
    ASSERT_TRUE(ok({"ip", "-n", nsProbe, "addr", "add", "192.0.2.2/24", "dev", vethProbe}));
    // The order matters: a gateway is accepted only if it lies on a network the namespace is
    // already connected to, which the address above provides.
    ASSERT_TRUE(ok({"ip", "-n", nsProbe, "route", "add", "default", "via", "192.0.2.1"}));
    kv::testsupport::ScratchDir work("e2e");
    // Taken before the sender starts, so that it is a lower bound for every captured frame.
    const std::uint64_t startNs = nowNs();
    startSender(15);
    const auto r = probe({"-keep-traces", "-duration=1s"}, work.path().string());
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // Without -j the progress lines belong to the report on standard output. With -j, as in the
    // test above, they move to standard error.
    EXPECT_EQ(r.out, runtest::bannerBlock() +
                         "Capture artifacts will be saved to: " + work.path().string() + "\n" +
                         "Capturing for 6s (requested 1s + 5s margin)...\n" +
                         runtest::golden("sample_report.txt"));
    EXPECT_EQ(r.err, "Capturing on outbound interface " + vethProbe +
                         "...\nNIC promiscuous mode enabled for CDP capture.\n");

    // The kept capture holds the announcements and none of the ordinary frames.
    auto source = FileSource::open(work.str("discovery.pcapng"));
    ASSERT_TRUE(source.ok()) << source.error().text();
    auto reader = PcapngReader::create(std::move(*source));
    ASSERT_TRUE(reader.ok()) << reader.error().text();
    int frames = 0;
    CapturedPacket packet;
    for (auto more = reader->next(packet); more.ok() && *more; more = reader->next(packet)) {
        ++frames;
        // Fatal, as the bytes are indexed right after it. Six is the length of the destination
        // address.
        ASSERT_GE(packet.data.size(), 6u);
        const bool cdp = packet.data[0] == 0x01 && packet.data[1] == 0x00 && packet.data[2] == 0x0c;
        const bool lldp =
            packet.data[0] == 0x01 && packet.data[1] == 0x80 && packet.data[2] == 0xc2;
        // LLDP is recognised by its multicast prefix 01:80:c2 and CDP by 01:00:0c, so any other
        // traffic that slipped through the capture filter would fail here.
        EXPECT_TRUE(cdp || lldp) << "frame " << frames;
        // Nanosecond time stamps of this run.
        EXPECT_GE(packet.timestamp, startNs);
        EXPECT_LE(packet.timestamp, nowNs());
    }
    EXPECT_EQ(reader->linkType(), CaptureReader::linkTypeEthernet);
    EXPECT_GE(frames, 4);  // about six seconds of announcements, two per half second
}

TEST_F(CaptureEndToEnd, TunnelAsOutboundFallsBackToEthernet) {
    // The outbound route leads into a tunnel (no Ethernet frames there): the capture
    // runs on the Ethernet interfaces instead, without the outbound line.
    if (!ok({"ip", "-n", nsProbe, "tuntap", "add", "mode", "tun", "name", "jptun0"})) {
        GTEST_SKIP() << "tun devices cannot be created here";
    }
    ASSERT_TRUE(ok({"ip", "-n", nsProbe, "addr", "add", "198.51.100.2/24", "dev", "jptun0"}));
    ASSERT_TRUE(ok({"ip", "-n", nsProbe, "link", "set", "jptun0", "up"}));
    // A tun device has no neighbours to resolve, so the route names the device and needs no
    // gateway.
    ASSERT_TRUE(ok({"ip", "-n", nsProbe, "route", "add", "default", "dev", "jptun0"}));
    startSender(15);
    // The margin is added even to a duration of zero: 0 + 5 = 5 seconds, enough for about ten
    // rounds of announcements.
    const auto r = probe({"-duration", "0s", "-j"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, runtest::golden("sample.json") + "\n");
    EXPECT_EQ(r.err,
              "NIC promiscuous mode enabled for CDP capture.\n"
              "Capturing for 5s (requested 0s + 5s margin)...\n");
}

TEST_F(CaptureEndToEnd, ShowsTheRemainingTimeOnATerminalOnly) {
    // Standard output and error on a terminal: the time left on one rewritten line.
    std::vector<std::string> args = {"ip",          "netns",     "exec", nsProbe,
                                     JACKPROBE_EXE, "-duration", "0s",   "-j"};
    // Prepared before the fork, so that the child has nothing left to do but exec.
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    int terminal = -1;
    // The child gets a new pseudo terminal as its standard input, output and error, and the parent
    // holds the other end in `terminal`. The other helpers use pipes or files, where the countdown
    // does not appear.
    const pid_t child = ::forkpty(&terminal, nullptr, nullptr, nullptr);
    ASSERT_GE(child, 0);
    // If exec fails, _exit ends the child without running the exit handlers or flushing the
    // buffers it copied from the test program. 127 is the shell's usual status for a command that
    // cannot be found.
    if (child == 0) {
        ::execvp("ip", argv.data());
        ::_exit(127);
    }
    std::string seen;
    char buffer[512];
    // On Linux, reading the parent's end fails with EIO once the child has closed its own, so a
    // negative result is the normal end here, just like 0. Reading comes before waitpid because a
    // child blocked on a full terminal buffer would not exit.
    for (ssize_t n = ::read(terminal, buffer, sizeof buffer); n > 0;
         n = ::read(terminal, buffer, sizeof buffer)) {
        seen.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(terminal);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << seen;
    // No sender was started, so the JSON is an empty object. The terminal turns the final newline
    // into "\r\n".
    for (const char* part : {"\rCapturing... 5s remaining", "{}\r\n"}) {
        EXPECT_NE(seen.find(part), std::string::npos) << part << " in " << seen;
    }
    // Redrawn as the seconds pass.
    int redraws = 0;
    for (auto pos = seen.find(" remaining"); pos != std::string::npos;
         pos = seen.find(" remaining", pos + 1)) {
        ++redraws;
    }
    // A capture of five seconds should redraw about once a second; three leaves room for a slow
    // machine.
    EXPECT_GE(redraws, 3) << seen;
    // The last rewrite blanks the line before the result.
    EXPECT_NE(seen.find("\r" + std::string(40, ' ') + "\r{}"), std::string::npos) << seen;
    // Not a terminal (the other tests compare standard error exactly): no such line.
}

TEST_F(CaptureEndToEnd, NoEthernetInterfaceRemovesTheEmptyFolder) {
    // A third namespace without any veth end. The fixture does not know it, so the test deletes it
    // itself, before the first assertion that could leave the function.
    const std::string nsEmpty = "jp-empty-" + std::to_string(::getpid());
    ASSERT_TRUE(ok({"ip", "netns", "add", nsEmpty}));
    kv::testsupport::ScratchDir temp("e2e-tmp");
    // The lambda limits the changed TMPDIR to this one run; it is restored before the clean-up
    // command starts.
    auto r = [&] {
        kv::testsupport::ScopedEnv tmpdir("TMPDIR", temp.path().string());
        return run({"ip", "netns", "exec", nsEmpty, JACKPROBE_EXE, "-j"});
    }();
    (void)run({"ip", "netns", "del", nsEmpty});
    ASSERT_TRUE(r.ok()) << r.error().text();
    EXPECT_EQ(r->exitCode, 1);
    EXPECT_EQ(r->out, "");
    EXPECT_EQ(r->err, "capture failed: no Ethernet interface is up\n");
    EXPECT_TRUE(fs::is_empty(temp.path())) << "the empty temporary folder is left behind";
}

TEST_F(CaptureEndToEnd, UntilFoundEndsSoonAfterTheSecondProtocol) {
    // LLDP from the start, CDP only after three seconds.
    startSender(30, "cdp-after=3000");
    kv::testsupport::ScratchDir work("e2e-until");
    const auto started = std::chrono::steady_clock::now();
    const auto r =
        probe({"-until-found", "-duration", "30s", "-keep-traces", "-j"}, work.path().string());
    // Read directly after the run, so that opening and decoding the capture below does not count
    // towards the time it took to stop.
    const std::uint64_t endedNs = nowNs();
    const auto elapsed = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, runtest::golden("sample.json") + "\n");
    EXPECT_TRUE(r.err.ends_with("LLDP and CDP seen: capture ended early.\n")) << r.err;
    // CDP starts after three seconds, and without the early end the run would last 30 + 5 = 35.
    // Ten seconds tells the two apart with room for a slow start.
    EXPECT_LT(elapsed, std::chrono::seconds(10));
    const FirstFrames first = firstFrames(work.str("discovery.pcapng"));
    // Both stamps must be real before they are compared: with a stamp of 0 the unsigned difference
    // below would be meaningless.
    ASSERT_NE(first.lldp, 0u);
    ASSERT_NE(first.cdp, 0u);
    EXPECT_LT(first.lldp, first.cdp);
    // The run ended within a second of the first CDP frame.
    EXPECT_LT(endedNs - first.cdp, 1'000'000'000ull)
        << "ended " << (endedNs - first.cdp) / 1'000'000 << " ms after the first CDP frame";
}

TEST_F(CaptureEndToEnd, UntilFoundWithOneProtocolWaitsForTheDuration) {
    startSender(15, "lldp");
    const auto started = std::chrono::steady_clock::now();
    // The early end needs both protocols, and here the sender announces LLDP alone.
    const auto r = probe({"-until-found", "-duration", "0s"});
    const auto elapsed = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // The whole 0 + 5 seconds must pass, since the missing CDP frame could still arrive until
    // then.
    EXPECT_GE(elapsed, std::chrono::seconds(5));
    EXPECT_NE(r.out.find("=== LLDP Data ===\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("No CDP packet found in capture.\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.err.find("ended early"), std::string::npos) << r.err;
}

TEST_F(CaptureEndToEnd, InterfaceOfEachFrameAndTheChosenInterface) {
    // LLDP on the first pair, CDP on the second; no outbound route.
    const std::string sender2 = addSecondPair();
    // One protocol on each pair, so the interface reported with a protocol shows which pair its
    // frame came from.
    startSender(30, "lldp");
    startSender(30, "cdp", sender2);

    const auto both = probe({"-duration", "0s", "-j"});
    EXPECT_EQ(both.exitCode, 0) << both.err;
    // With a single veth pair the JSON equals the golden file, which cannot contain a name made
    // from a process id. With two interfaces in the capture, each protocol names the one it was
    // seen on.
    EXPECT_NE(both.out.find("\"lldp\": {\n    \"interface\": \"" + vethProbe + "\""),
              std::string::npos)
        << both.out;
    EXPECT_NE(both.out.find("\"cdp\": {\n    \"interface\": \"" + vethProbe2 + "\""),
              std::string::npos)
        << both.out;
    // "-i": only that interface, so no interface line; the other protocol is not seen.
    const auto chosen = probe({"-i", vethProbe2, "-duration", "0s"});
    EXPECT_EQ(chosen.exitCode, 0) << chosen.err;
    EXPECT_TRUE(chosen.err.starts_with("Capturing on interface " + vethProbe2 + "...\n"))
        << chosen.err;
    // The LLDP announcements go on during this run, but on the other pair, so leaving them out
    // shows that -i really narrows the capture.
    EXPECT_NE(chosen.out.find("No LLDP packet found in capture.\n\n=== CDP Data ===\nSystem"),
              std::string::npos)
        << chosen.out;
}

TEST_F(CaptureEndToEnd, UnknownInterfaceListsTheNames) {
    kv::testsupport::ScratchDir temp("e2e-unknown");
    kv::testsupport::ScopedEnv tmpdir("TMPDIR", temp.path().string());
    const auto r = probe({"-i", "nosuch0", "-j"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    // There is no "Capturing on interface" line before the error: an unknown name is refused
    // before that line is written. The tunnel below does exist, so there the line comes first.
    EXPECT_EQ(r.err, "capture failed: unknown interface nosuch0 (interfaces here: lo, " +
                         vethProbe + ")\n");
    EXPECT_TRUE(fs::is_empty(temp.path())) << "the empty temporary folder is left behind";
    // A named interface that is not Ethernet (a tunnel) is refused.
    if (ok({"ip", "-n", nsProbe, "tuntap", "add", "mode", "tun", "name", "jptun1"})) {
        // Where a tun device cannot be made this part is left out without a skip, since the checks
        // above have already run.
        ASSERT_TRUE(ok({"ip", "-n", nsProbe, "link", "set", "jptun1", "up"}));
        const auto tunnel = probe({"-i", "jptun1", "-j"});
        EXPECT_EQ(tunnel.exitCode, 1);
        EXPECT_EQ(tunnel.err,
                  "Capturing on interface jptun1...\ncapture failed: interface jptun1 is not an "
                  "Ethernet interface\n");
    }
}

TEST_F(CaptureEndToEnd, InterfaceDownRemovesTheEmptyFolder) {
    // The interface still exists and keeps its name, so this reaches a later failure than an
    // unknown interface does.
    ASSERT_TRUE(ok({"ip", "-n", nsProbe, "link", "set", vethProbe, "down"}));
    kv::testsupport::ScratchDir temp("e2e-down");
    kv::testsupport::ScopedEnv tmpdir("TMPDIR", temp.path().string());
    const auto r = probe({"-i", vethProbe, "-duration", "0s", "-j"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    // Just the fixed beginning is compared; the reason that follows is left open.
    EXPECT_TRUE(r.err.starts_with("Capturing on interface " + vethProbe + "...\ncapture failed: "))
        << r.err;
    EXPECT_TRUE(fs::is_empty(temp.path())) << "the empty temporary folder is left behind";
}

TEST_F(CaptureEndToEnd, PermissionErrorSaysHowToGetTheRight) {
    kv::testsupport::ScratchDir temp("e2e-rights");
    // Write access for everyone with the sticky bit, like the usual /tmp. The program runs as
    // another user below and has to create its folder in a directory that belongs to root.
    fs::permissions(temp.path(), fs::perms::all | fs::perms::sticky_bit);
    kv::testsupport::ScopedEnv tmpdir("TMPDIR", temp.path().string());
    // The privileges are dropped after the namespace is entered, because entering it needs root.
    // That is why this calls run and not probe, which has no place for setpriv in between.
    auto r = run({"ip", "netns", "exec", nsProbe, "setpriv", "--reuid=nobody", "--regid=nogroup",
                  "--clear-groups", JACKPROBE_EXE, "-duration", "0s"});
    ASSERT_TRUE(r.ok()) << r.error().text();
    // When setpriv is missing or refuses its options, its name appears in the error text.
    // jackprobe has not run then, so there is nothing to check.
    if (r->err.find("setpriv") != std::string::npos) {
        GTEST_SKIP() << "cannot drop privileges here: " << r->err;
    }
    EXPECT_EQ(r->exitCode, 1) << r->err;
    const std::string prefix = "capture failed: pcap open " + vethProbe + ": ";
    EXPECT_TRUE(r->err.starts_with(prefix)) << r->err;
    EXPECT_NE(
        r->err.find("\nA live capture needs root or the CAP_NET_RAW capability: run "
                    "jackprobe with sudo, or allow it once with: sudo setcap cap_net_raw+ep "),
        std::string::npos)
        << r->err;
    // pktmon is a Windows tool, so advice about it must not appear on Linux.
    EXPECT_EQ(r->err.find("pktmon"), std::string::npos) << r->err;
}

TEST_F(CaptureEndToEnd, InterruptStopsTheCaptureAndRemovesTheFolder) {
    startSender(30);
    kv::testsupport::ScratchDir temp("e2e-interrupt");
    kv::testsupport::ScratchDir logs("e2e-interrupt-logs");
    pid_t child = 0;
    {
        // The changed TMPDIR has to last until the spawn below; after that the child has its own
        // copy of the environment.
        kv::testsupport::ScopedEnv tmpdir("TMPDIR", temp.path().string());
        std::vector<std::string> args = {"ip",          "netns",     "exec", nsProbe,
                                         JACKPROBE_EXE, "-duration", "60s"};
        std::vector<char*> argv;
        for (std::string& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        // Files instead of pipes, because the test has to read the output while the program is
        // still running.
        posix_spawn_file_actions_addopen(&files, 1, logs.str("out").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&files, 2, logs.str("err").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_EQ(::posix_spawnp(&child, "ip", &files, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&files);
    }
    // Interrupt once the capture runs, as Ctrl-C at the terminal would.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Without -j the "Capturing for" line goes to standard output. The deadline keeps the test
    // from hanging if that line does not come; the later checks then report the failure.
    while (kv::testsupport::readFile(logs.str("out")).find("Capturing for") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // The line announces the capture, so this pause gives the capture itself time to start.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // The signal goes to this one process, which is jackprobe itself, since "ip netns exec" has
    // replaced itself with it.
    ASSERT_EQ(::kill(child, SIGINT), 0);
    const auto interrupted = std::chrono::steady_clock::now();
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    const auto stopping = std::chrono::steady_clock::now() - interrupted;
    // The program must handle the signal and exit by itself. Ended by the signal, it would have
    // had no chance to remove its temporary folder.
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    // 128 + 2, the usual shell status for a program stopped by SIGINT, number 2.
    EXPECT_EQ(WEXITSTATUS(status), 130);
    // Far below the 60 + 5 seconds that the capture would otherwise last.
    EXPECT_LT(stopping, std::chrono::seconds(2));
    const std::string err = kv::testsupport::readFile(logs.str("err"));
    EXPECT_TRUE(err.ends_with("\nInterrupted: capture stopped.\n")) << err;
    const std::string out = kv::testsupport::readFile(logs.str("out"));
    // An interrupted run prints no report, even though the sender has been announcing since before
    // the capture.
    EXPECT_EQ(out.find("=== LLDP"), std::string::npos) << out;
    EXPECT_TRUE(fs::is_empty(temp.path())) << "the temporary folder is left behind";
}

}  // namespace
}  // namespace jackprobe
