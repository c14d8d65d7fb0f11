// End to end on Linux: two network namespaces joined by a veth pair; a sender in one
// announces LLDP and CDP every half second; jackprobe captures in the other and reports
// them. Needs root (CI runs as root); skipped with a message where namespaces cannot be
// made. Nothing leaves the two namespaces.

#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "discovery/pcapng_reader.h"
#include "platform/process.h"
#include "run_test_support.h"

extern char** environ;

namespace jackprobe {

using namespace kv::discovery;
namespace {

namespace fs = std::filesystem;

kv::Result<kv::platform::ProcessOutput> run(const std::vector<std::string>& args,
                                            const std::string& cwd = {}) {
    kv::platform::ProcessOptions options;
    options.workingDirectory = cwd;
    return kv::platform::runProcess(
        args.front(), std::vector<std::string>(args.begin() + 1, args.end()), options);
}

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
    EXPECT_EQ(json->out, runtest::golden("sample.json") + "\n");
    EXPECT_EQ(json->err, "");
    auto text = run({JACKPROBE_EXE, JACKPROBE_SAMPLE});
    ASSERT_TRUE(text.ok()) << text.error().text();
    EXPECT_EQ(text->exitCode, 0);
    EXPECT_EQ(text->out, runtest::bannerBlock() + runtest::golden("sample_report.txt"));
}

class CaptureEndToEnd : public ::testing::Test {
  protected:
    void SetUp() override {
        if (::geteuid() != 0) {
            GTEST_SKIP() << "end-to-end capture needs root to create network namespaces";
        }
        const std::string id = std::to_string(::getpid());
        nsSender = "jp-send-" + id;
        nsProbe = "jp-probe-" + id;
        vethSender = "jps" + id;
        vethProbe = "jpp" + id;
        if (!ok({"ip", "netns", "add", nsSender})) {
            GTEST_SKIP() << "network namespaces cannot be created here (ip netns add failed)";
        }
        created = true;
        ASSERT_TRUE(ok({"ip", "netns", "add", nsProbe}));
        ASSERT_TRUE(ok({"ip", "link", "add", vethSender, "netns", nsSender, "type", "veth", "peer",
                        "name", vethProbe, "netns", nsProbe}));
        ASSERT_TRUE(ok({"ip", "-n", nsSender, "link", "set", vethSender, "up"}));
        ASSERT_TRUE(ok({"ip", "-n", nsProbe, "link", "set", vethProbe, "up"}));
        ASSERT_TRUE(ok({"ip", "-n", nsProbe, "link", "set", "lo", "up"}));
    }

    void TearDown() override {
        stopSender();
        if (created) {
            (void)run({"ip", "netns", "del", nsSender});
            (void)run({"ip", "netns", "del", nsProbe});
        }
    }

    void startSender(int seconds) {
        std::vector<std::string> args = {"ip",
                                         "netns",
                                         "exec",
                                         nsSender,
                                         JACKPROBE_FRAME_SENDER,
                                         vethSender,
                                         std::to_string(seconds)};
        std::vector<char*> argv;
        for (std::string& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        ASSERT_EQ(::posix_spawnp(&sender, "ip", nullptr, nullptr, argv.data(), environ), 0);
    }

    void stopSender() {
        if (sender > 0) {
            ::kill(sender, SIGTERM);
            int status = 0;
            ::waitpid(sender, &status, 0);
            sender = 0;
        }
    }

    kv::platform::ProcessOutput probe(const std::vector<std::string>& options,
                                      const std::string& cwd = {}) {
        std::vector<std::string> args = {"ip", "netns", "exec", nsProbe, JACKPROBE_EXE};
        args.insert(args.end(), options.begin(), options.end());
        auto r = run(args, cwd);
        EXPECT_TRUE(r.ok()) << r.error().text();
        return r.ok() ? *r : kv::platform::ProcessOutput{};
    }

    std::string nsSender, nsProbe, vethSender, vethProbe;
    bool created = false;
    pid_t sender = 0;
};

TEST_F(CaptureEndToEnd, AllEthernetInterfacesWithoutOutboundRoute) {
    startSender(15);
    const auto r = probe({"-duration", "3s", "-j"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "Capturing for 8s (requested 3s + 5s margin)...\n" +
                         runtest::golden("sample.json") + "\n");
    // No route to the outside: no outbound interface line, every Ethernet interface.
    EXPECT_EQ(r.err, "NIC promiscuous mode enabled for CDP capture.\n");
}

TEST_F(CaptureEndToEnd, OutboundInterfaceKeepTraces) {
    // A default route through the veth makes it the outbound interface (nothing is sent:
    // the lookup only connects a UDP socket).
    ASSERT_TRUE(ok({"ip", "-n", nsProbe, "addr", "add", "192.0.2.2/24", "dev", vethProbe}));
    ASSERT_TRUE(ok({"ip", "-n", nsProbe, "route", "add", "default", "via", "192.0.2.1"}));
    runtest::ScratchDir work("e2e");
    const auto nowNs = [] {
        return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                              std::chrono::system_clock::now().time_since_epoch())
                                              .count());
    };
    const std::uint64_t startNs = nowNs();
    startSender(15);
    const auto r = probe({"-keep-traces", "-duration=1s"}, work.path().string());
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, runtest::bannerBlock() +
                         "Capture artifacts will be saved to: " + work.path().string() + "\n" +
                         "Capturing for 6s (requested 1s + 5s margin)...\n" +
                         runtest::golden("sample_report.txt"));
    EXPECT_EQ(r.err, "Capturing on outbound interface (component " + vethProbe +
                         ")...\nNIC promiscuous mode enabled for CDP capture.\n");

    // The kept capture holds the announcements and none of the ordinary frames.
    auto source = FileSource::open(work.file("discovery.pcapng"));
    ASSERT_TRUE(source.ok()) << source.error().text();
    auto reader = PcapngReader::create(std::move(*source));
    ASSERT_TRUE(reader.ok()) << reader.error().text();
    int frames = 0;
    CapturedPacket packet;
    for (auto more = reader->next(packet); more.ok() && *more; more = reader->next(packet)) {
        ++frames;
        ASSERT_GE(packet.data.size(), 6u);
        const bool cdp = packet.data[0] == 0x01 && packet.data[1] == 0x00 && packet.data[2] == 0x0c;
        const bool lldp =
            packet.data[0] == 0x01 && packet.data[1] == 0x80 && packet.data[2] == 0xc2;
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
    ASSERT_TRUE(ok({"ip", "-n", nsProbe, "route", "add", "default", "dev", "jptun0"}));
    startSender(15);
    const auto r = probe({"-duration", "0s", "-j"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "Capturing for 5s (requested 0s + 5s margin)...\n" +
                         runtest::golden("sample.json") + "\n");
    EXPECT_EQ(r.err, "NIC promiscuous mode enabled for CDP capture.\n");
}

TEST_F(CaptureEndToEnd, ShowsTheRemainingTimeOnATerminalOnly) {
    // Standard output and error on a terminal: the time left on one rewritten line.
    std::vector<std::string> args = {"ip",          "netns",     "exec", nsProbe,
                                     JACKPROBE_EXE, "-duration", "0s",   "-j"};
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    int terminal = -1;
    const pid_t child = ::forkpty(&terminal, nullptr, nullptr, nullptr);
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::execvp("ip", argv.data());
        ::_exit(127);
    }
    std::string seen;
    char buffer[512];
    for (ssize_t n = ::read(terminal, buffer, sizeof buffer); n > 0;
         n = ::read(terminal, buffer, sizeof buffer)) {
        seen.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(terminal);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << seen;
    for (const char* part : {"\rCapturing... 5s remaining", "{}\r\n"}) {
        EXPECT_NE(seen.find(part), std::string::npos) << part << " in " << seen;
    }
    // Redrawn as the seconds pass.
    int redraws = 0;
    for (auto pos = seen.find(" remaining"); pos != std::string::npos;
         pos = seen.find(" remaining", pos + 1)) {
        ++redraws;
    }
    EXPECT_GE(redraws, 3) << seen;
    // The last rewrite blanks the line before the result.
    EXPECT_NE(seen.find("\r" + std::string(40, ' ') + "\r{}"), std::string::npos) << seen;
    // Not a terminal (the other tests compare standard error exactly): no such line.
}

TEST_F(CaptureEndToEnd, NoEthernetInterfaceKeepsTheFolder) {
    const std::string nsEmpty = "jp-empty-" + std::to_string(::getpid());
    ASSERT_TRUE(ok({"ip", "netns", "add", nsEmpty}));
    runtest::ScratchDir temp("e2e-tmp");
    auto r = [&] {
        runtest::ScopedEnv tmpdir("TMPDIR", temp.path().string());
        return run({"ip", "netns", "exec", nsEmpty, JACKPROBE_EXE, "-j"});
    }();
    (void)run({"ip", "netns", "del", nsEmpty});
    ASSERT_TRUE(r.ok()) << r.error().text();
    EXPECT_EQ(r->exitCode, 1);
    EXPECT_EQ(r->out, "");
    EXPECT_EQ(r->err, "pktmon failed: no Ethernet interface is up\n");
    int folders = 0;
    for (const auto& e : fs::directory_iterator(temp.path())) {
        EXPECT_TRUE(e.path().filename().string().starts_with("jackprobe-"));
        ++folders;
    }
    EXPECT_EQ(folders, 1);
}

}  // namespace
}  // namespace jackprobe
