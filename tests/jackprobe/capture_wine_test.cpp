// jackprobe.exe under Wine: it decodes the sample capture exactly as the Linux build
// does (the same golden files), carries its administrator manifest, and in capture
// mode drives the stand-in pktmon.exe, whose recorded command lines must match the
// packet monitor's command table.

#include <windows.h>

#include <gtest/gtest.h>

#include "support/build_paths.h"

#include <chrono>
#include <filesystem>
#include <optional>

#include "jackprobe/capture.h"
#include "jackprobe/interface_names.h"
#include "jackprobe/interrupt.h"
#include "jackprobe/outbound_interface.h"
#include "platform/process.h"
#include "run_test_support.h"
#include "support/files.h"
#include "support/scoped_env.h"
#include "support/scratch_dir.h"
#include "support/standin.h"

namespace jackprobe {

namespace {

namespace fs = std::filesystem;
using kv::testsupport::readFile;
using runtest::golden;

using kv::testsupport::nativePath;

const std::string kJackprobe = nativePath(JACKPROBE_EXE);

// A program that cannot be started is recorded as a test failure, and the caller gets exit code -1
// with empty output, so its own checks fail normally instead of reading a missing result. The
// working directory matters to the capture tests: the component list is asked for from there, and
// kept traces are copied there.
kv::platform::ProcessOutput runJackprobe(const std::vector<std::string>& args,
                                         const std::string& cwd) {
    kv::platform::ProcessOptions options;
    options.workingDirectory = cwd;
    auto r = kv::platform::runProcess(kJackprobe, args, options);
    EXPECT_TRUE(r.ok()) << r.error().text();
    if (!r.ok()) {
        kv::platform::ProcessOutput failed;
        failed.exitCode = -1;
        return failed;
    }
    return *r;
}

TEST(JackprobeExe, DecodesTheSampleLikeTheLinuxBuild) {
    // The shipped sample; the Linux build's test compares with the same golden files.
    kv::testsupport::ScratchDir scratch("wine-decode");
    const std::string sample = nativePath(JACKPROBE_SAMPLE);

    const auto json = runJackprobe({"-j", sample}, scratch.path().string());
    EXPECT_EQ(json.exitCode, 0) << json.err;
    EXPECT_EQ(json.out, golden("sample.json") + "\n");  // binary output: no CR
    EXPECT_EQ(json.err, "");

    const auto text = runJackprobe({sample}, scratch.path().string());
    EXPECT_EQ(text.exitCode, 0);
    EXPECT_EQ(text.out, runtest::bannerBlock() + golden("sample_report.txt"));

    // An option after the file is a usage error, not a second file name: exit status 2, nothing on
    // standard output, and the reason ahead of the usage text on standard error.
    const auto usage = runJackprobe({sample, "-j"}, scratch.path().string());
    EXPECT_EQ(usage.exitCode, 2);
    EXPECT_EQ(usage.out, "");
    EXPECT_TRUE(usage.err.starts_with("options come before the capture file: \"-j\" follows \"" +
                                      sample + "\"\nUsage: jackprobe [-duration duration] "))
        << usage.err;

    // Help that was asked for is a success and goes to standard output, whereas the usage text
    // after a mistake goes to standard error.
    const auto help = runJackprobe({"-h"}, scratch.path().string());
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.starts_with("Usage: jackprobe ")) << help.out;
    EXPECT_EQ(help.err, "");

    const auto bad = runJackprobe({"-duration", "soon"}, scratch.path().string());
    EXPECT_EQ(bad.exitCode, 2);
}

// The manifest is read out of the built program's resources, so this checks what was really linked
// in and not the manifest's source.
TEST(JackprobeExe, CarriesTheAdministratorManifest) {
    const std::wstring exe(kJackprobe.begin(), kJackprobe.end());
    // Loading as a data file maps the program without running any of its code, which is enough for
    // the resource functions.
    HMODULE module = LoadLibraryExW(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module, nullptr);
    HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    ASSERT_NE(resource, nullptr);
    HGLOBAL loaded = LoadResource(module, resource);
    const auto* bytes = static_cast<const char*>(LockResource(loaded));
    // The text is copied with its explicit size, since resource data has no terminating zero. The
    // copy has to come before FreeLibrary, which unmaps the memory that bytes points into.
    const std::string manifest(bytes, SizeofResource(module, resource));
    FreeLibrary(module);
    EXPECT_NE(manifest.find("level=\"requireAdministrator\" uiAccess=\"false\""),
              std::string::npos);
    EXPECT_NE(manifest.find("name=\"jackprobe\" version=\"1.0.0.0\" "
                            "processorArchitecture=\"amd64\""),
              std::string::npos);
}

// Runs the real jackprobe.exe against scripted pktmon answers and compares the recorded starts
// with an expected list. SetUp notes in component and reachesOutside what this machine's network
// lets the program find, and expectedCalls and expectedProgress build on those two values, so the
// tests hold with or without an outbound route. Each test gets a fresh fixture, with its own
// folders, answers and call log.
class PktmonCapture : public ::testing::Test {
  protected:
    void SetUp() override {
        // Both folders must exist before the run: work is the program's current folder, and temp
        // is where TMP sends its temporary files.
        fs::create_directories(work);
        fs::create_directories(temp);
        // jackprobe.exe takes its packet monitor from the stand-ins.
        standins.serve(kJackprobe);
        // What the packet monitor answers: "OK" to every command, a trace left by
        // "stop", the sample capture written by "etl2pcap", a text dump by "etl2txt".
        standins.out("pktmon", "OK\r\n");
        standins.out("pktmon stop", "Stopped.\r\n").leaves("pktmon stop", "PktMon.etl", "trace");
        standins.out("pktmon etl2pcap", "Processed 6 packets.\r\n")
            .leaves("pktmon etl2pcap", "discovery.pcapng",
                    kv::testsupport::readFile(kv::testsupport::fromUtf8(JACKPROBE_SAMPLE)));
        standins.leaves("pktmon etl2txt", "PktMon.txt", "01-00-0c-cc-cc-cc\r\n");
        // With an empty list no component can be matched, so the capture falls back to "nics", the
        // initial value of component. The row below replaces this answer when there is an adapter
        // to find.
        standins.out("pktmon list", "");

        // The component the run should pick: the outbound adapter's row of the list,
        // when this machine has an outbound route (the lookup sends nothing).
        if (auto ip = outboundIP(); ip) {
            // Set before the name is looked up, because an outbound address alone is enough to
            // expect a "list" call. If the name then cannot be found, the call is still expected
            // but component stays "nics".
            reachesOutside = true;
            if (auto name = interfaceNameForIP(*ip); name && !name->empty()) {
                standins.out("pktmon list",
                             "Network Adapters:\r\n"
                             "  Id  MAC Address        Name\r\n"
                             "  --  -----------        ----\r\n"
                             "  7   00-15-5D-01-02-03  Stand-in adapter  (" +
                                 *name + ")\r\n");
                component = "7";
            }
        }
    }

    // Every start of the packet monitor as "<working directory>|<argument>|...", and
    // each one hidden.
    std::vector<std::string> pktmonCalls() const {
        // A call reads for example "<folder>|filter|remove". Keeping the working directory in the
        // text lets one comparison cover the folder, the arguments and their order.
        std::vector<std::string> calls;
        for (const kv::testsupport::StandinCall& call : standins.calls()) {
            std::string line = call.workingDirectory;
            for (const std::string& arg : call.args) {
                line += "|" + arg;
            }
            EXPECT_EQ(call.tool, "pktmon");
            EXPECT_EQ(call.window, "hidden") << line;
            calls.push_back(line);
        }
        return calls;
    }

    // The command lines the table prescribes, in the capture folder `dir`.
    std::vector<std::string> expectedCalls(const std::string& dir, bool withConversion) const {
        // Old filters are removed before the new ones are added, one call for each address, and
        // all of that comes before the capture starts.
        std::vector<std::string> calls = {dir + "|filter|remove"};
        for (std::string_view mac : cdpLLDPFilterMACs) {
            calls.push_back(dir + "|filter|add|-m|" + std::string(mac));
        }
        if (reachesOutside) {
            // The list is asked for from the program's own current folder, unlike the other
            // commands, which run in the capture folder.
            calls.push_back(work.string() + "|list");
        }
        calls.push_back(dir + "|start|--capture|--comp|" + component + "|--pkt-size|0");
        if (withConversion) {
            calls.push_back(dir + "|stop");
            std::string convert = dir + "|etl2pcap|" + (fs::path(dir) / "PktMon.etl").string() +
                                  "|-o|discovery.pcapng";
            // The conversion is narrowed to a component only when a numbered one was picked. For
            // component "7" the line ends in "--component-id|7"; for "nics" the option is left
            // out.
            if (component != "nics") {
                convert += "|--component-id|" + component;
            }
            calls.push_back(convert);
        }
        return calls;
    }

    // The progress lines of standard error up to the start of the capture.
    std::string expectedProgress(const std::string& err) const {
        // Whether promiscuous mode works depends on the machine, so the expected text is partly
        // taken from err itself, after checking its shape. The position passed to substr is capped
        // at the length of err, because a start beyond the end would throw when the output is
        // shorter than expected.
        std::string want;
        if (component != "nics") {
            want += "Capturing on outbound interface (component " + component + ")...\n";
        }
        // Promiscuous mode: enabled, or a warning with one of the causes.
        const std::string rest = err.substr(std::min(want.size(), err.size()));
        const std::string enabled = "NIC promiscuous mode enabled for CDP capture.\n";
        if (rest.starts_with(enabled)) {
            return want + enabled;
        }
        const std::string warning = "Warning: could not enable promiscuous mode: ";
        const std::string tail = " (CDP capture may be unreliable)\n";
        const auto end = rest.find(tail);
        EXPECT_TRUE(rest.starts_with(warning) && end != std::string::npos) << err;
        // The EXPECT above records the failure but does not return, so this guard keeps npos out
        // of the position arithmetic below.
        if (end == std::string::npos) {
            return want;
        }
        const std::string cause = rest.substr(warning.size(), end - warning.size());
        // The cause's details vary, so only its beginning is checked, which names the step that
        // failed. The warning is then returned as it was printed, and the caller's comparison
        // still covers everything around it.
        bool known = false;
        for (const char* prefix :
             {"outbound IP: ", "not IPv4: ", "raw socket: ", "bind ", "SIO_RCVALL: "}) {
            known = known || cause.starts_with(prefix);
        }
        EXPECT_TRUE(known) << cause;
        return want + rest.substr(0, end + tail.size());
    }

    // The order of these members matters: work and temp are built from scratch, and tempEnv from
    // temp. Destruction runs in reverse, so tempEnv goes before the folder it names.
    kv::testsupport::ScratchDir scratch{"wine-capture"};
    fs::path work = scratch.path() / "work";
    fs::path temp = scratch.path() / "tmp";
    kv::testsupport::Standins standins;
    kv::testsupport::ScopedEnv tempEnv{"TMP", temp.string()};
    std::string component = "nics";
    bool reachesOutside = false;
};

TEST_F(PktmonCapture, CommandLinesOfASuccessfulRun) {
    // A duration of 0s still captures for the 5s margin, which makes this the shortest full run.
    const auto r = runJackprobe({"-duration", "0s", "-j"}, work.string());
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // Standard output holds exactly the JSON; the progress is on standard error.
    EXPECT_EQ(r.out, golden("sample.json") + "\n");
    EXPECT_EQ(r.err, expectedProgress(r.err) + "Capturing for 5s (requested 0s + 5s margin)...\n");

    const auto calls = pktmonCalls();
    ASSERT_FALSE(calls.empty());
    // The folder's full name is not known in advance, so it is taken from the first recorded call,
    // everything before the first "|". The checks that follow tie it to TMP and to the
    // "jackprobe-" prefix.
    const std::string dir = calls.front().substr(0, calls.front().find('|'));
    EXPECT_EQ(fs::path(dir).parent_path(), temp);
    EXPECT_TRUE(fs::path(dir).filename().string().starts_with("jackprobe-")) << dir;
    EXPECT_EQ(calls, expectedCalls(dir, true));
    EXPECT_FALSE(fs::exists(dir));  // removed after the run
}

TEST_F(PktmonCapture, KeepTracesDumpsTheTraceInTheCurrentFolder) {
    const auto r = runJackprobe({"--keep-traces", "--duration=0s"}, work.string());
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // Without "-j" the capturing line belongs to standard output, between the banner and the
    // report. In the JSON run it moves to standard error, so that standard output stays parseable.
    EXPECT_EQ(r.out, runtest::bannerBlock() + "Capture artifacts will be saved to: " +
                         work.string() + "\n" + "Capturing for 5s (requested 0s + 5s margin)...\n" +
                         golden("sample_report.txt"));
    const std::string txt = (work / "PktMon.txt").string();
    EXPECT_EQ(r.err, expectedProgress(r.err) + "ETL text dump: " + txt +
                         " (search for 01-00-0c-cc-cc-cc to verify CDP). If CDP is in ETL but "
                         "not in pcapng, try: pktmon etl2pcap PktMon.etl -o discovery.pcapng "
                         "--component-id <id> for each id from 'pktmon list'.\n");
    // The packet monitor writes into a private folder of the run; its files are copied
    // into the current folder, and the private folder goes.
    auto calls = pktmonCalls();
    ASSERT_FALSE(calls.empty());
    const std::string dir = calls.front().substr(0, calls.front().find('|'));
    EXPECT_EQ(fs::path(dir).parent_path(), temp);
    auto want = expectedCalls(dir, true);
    // The text dump comes last, after the conversion, and reads the same trace file.
    want.push_back(dir + "|etl2txt|" + (fs::path(dir) / "PktMon.etl").string() +
                   "|-o|PktMon.txt|--hex");
    EXPECT_EQ(calls, want);
    EXPECT_EQ(readFile(work / "PktMon.etl"), "trace");
    EXPECT_EQ(readFile(work / "discovery.pcapng"),
              readFile(kv::testsupport::fromUtf8(JACKPROBE_SAMPLE)));
    EXPECT_EQ(readFile(work / "PktMon.txt"), "01-00-0c-cc-cc-cc\r\n");
    EXPECT_FALSE(fs::exists(dir));
}

TEST_F(PktmonCapture, FailingCommands) {
    // A count of 0 means that the whole expected list applies. The 4 is the filter removal plus
    // three additions, the third being the one that fails. Both cut-off lists end before "list" is
    // reached, so the counts do not depend on the network.
    const struct {
        const char* fail;
        std::size_t calls;  // recorded calls before the run ends
        std::string err;    // the last line of standard error about the failure
        bool folderStays;   // the trace was left in it: kept for a look, and said so
    } cases[] = {
        {"filter remove", 1,
         "pktmon failed: pktmon filter remove: exit status 5 (output: stand-in failure)\n", false},
        {"filter add -m 01-80-c2-00-00-03", 4,
         "pktmon failed: pktmon filter add 01-80-c2-00-00-03: exit status 5 (output: stand-in "
         "failure)\n",
         false},
        {"start", 0, "pktmon failed: pktmon start: exit status 5 (output: stand-in failure)\n",
         false},
        {"etl2pcap", 0,
         "pktmon failed: pktmon etl2pcap: exit status 5 (output: stand-in failure)\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fail);
        // The cases share one fixture, so the log is removed to leave only this run's calls in it.
        fs::remove(standins.scratch().path() / "calls.log");
        const std::string key = std::string("pktmon ") + c.fail;
        // The longer key, such as "pktmon start", overrides the general "OK" answer for that
        // command alone. It is cleared again after the run so that the failure does not reach the
        // next case.
        standins.clear(key).out(key, "stand-in failure\r\n").exit(key, 5);
        const auto r = runJackprobe({"-duration=0s"}, work.string());
        standins.clear(key);
        EXPECT_EQ(r.exitCode, 1);
        // When the folder is kept, a note with its path follows the failure, so the text is
        // searched for; otherwise the failure must be the very last thing printed.
        if (c.folderStays) {
            EXPECT_NE(r.err.find(c.err + "The capture's files are kept in "), std::string::npos)
                << r.err;
        } else {
            EXPECT_TRUE(r.err.ends_with(c.err)) << r.err;
        }
        const auto calls = pktmonCalls();
        ASSERT_FALSE(calls.empty());
        const std::string dir = calls.front().substr(0, calls.front().find('|'));
        // Only a failing "etl2pcap" gets as far as "stop" and the conversion. After a failing
        // "start" the list ends with that call, so no "stop" may follow it.
        const bool converts = std::string(c.fail) == "etl2pcap";
        auto want = expectedCalls(dir, converts);
        if (c.calls != 0) {
            want.resize(c.calls);
        }
        EXPECT_EQ(calls, want);
        EXPECT_EQ(fs::is_directory(dir), c.folderStays) << "an empty folder goes";
    }
}

// An uninterrupted run would take 65s, so finishing within 30s shows that Ctrl-C cut the capture
// short. The filters and the start are as usual, then a single "stop" follows, and no JSON is
// printed.
TEST_F(PktmonCapture, CtrlCStopsThePacketMonitorAndRemovesTheFolder) {
    // The stand-in's helper sends Ctrl-C to jackprobe's console a second after the start.
    standins.out("pktmon start", "OK\r\n")
        .interrupts("pktmon start", std::chrono::milliseconds(1000));
    const auto started = std::chrono::steady_clock::now();
    const auto r = runJackprobe({"-duration", "60s", "-j"}, work.string());
    const auto elapsed = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(r.exitCode, kInterruptedStatus) << r.err;
    EXPECT_LT(elapsed, std::chrono::seconds(30));
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(
        r.err.ends_with("Capturing for 1m5s (requested 1m0s + 5s margin)...\n"
                        "Interrupted: capture stopped.\n"))
        << r.err;
    const auto calls = pktmonCalls();
    ASSERT_FALSE(calls.empty());
    const std::string dir = calls.front().substr(0, calls.front().find('|'));
    auto want = expectedCalls(dir, false);
    want.push_back(dir + "|stop");  // and no conversion
    EXPECT_EQ(calls, want);
    EXPECT_FALSE(fs::exists(dir)) << "the temporary folder is left behind";
}

TEST_F(PktmonCapture, ChosenAdapterAndUntilFound) {
    const std::vector<std::string> names = interfaceNames();
    if (names.empty()) {
        GTEST_SKIP() << "Wine lists no adapters here";
    }
    const std::string& name = names.front();
    // Replaces the answer from SetUp. The number 9 differs from the 7 used there, so seeing 9 in
    // the calls shows that it came from this list.
    standins.out("pktmon list",
                 "Network Adapters:\r\n"
                 "  Id  MAC Address        Name\r\n"
                 "  9   00-15-5D-01-02-03  Stand-in adapter  (" +
                     name + ")\r\n");
    // "-until-found" is accepted; the packet monitor's trace is only read at the end, so
    // the capture runs its full time.
    const auto started = std::chrono::steady_clock::now();
    const auto r =
        runJackprobe({"-i", name, "-until-found", "-duration", "0s", "-j"}, work.string());
    const auto elapsed = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // The lower bound is the 0s asked for plus the 5s margin; an early end because of
    // "-until-found" would fall below it.
    EXPECT_GE(elapsed, std::chrono::seconds(5));
    EXPECT_EQ(r.out, golden("sample.json") + "\n");
    EXPECT_TRUE(r.err.starts_with("Capturing on interface " + name + " (component 9)...\n"))
        << r.err;
    const auto calls = pktmonCalls();
    ASSERT_FALSE(calls.empty());
    const std::string dir = calls.front().substr(0, calls.front().find('|'));
    // Written out instead of using expectedCalls, since a named adapter is looked up in the list
    // even on a machine without an outbound route.
    std::vector<std::string> want = {dir + "|filter|remove"};
    for (std::string_view mac : cdpLLDPFilterMACs) {
        want.push_back(dir + "|filter|add|-m|" + std::string(mac));
    }
    want.push_back(work.string() + "|list");
    want.push_back(dir + "|start|--capture|--comp|9|--pkt-size|0");
    want.push_back(dir + "|stop");
    want.push_back(dir + "|etl2pcap|" + (fs::path(dir) / "PktMon.etl").string() +
                   "|-o|discovery.pcapng|--component-id|9");
    EXPECT_EQ(calls, want);
}

TEST_F(PktmonCapture, UnknownAdapterListsTheNamesBeforeAnythingRuns) {
    // Joined in the order interfaceNames gives, for example "a, b", because the message is
    // compared as a whole.
    std::string list;
    for (const std::string& n : interfaceNames()) {
        list += (list.empty() ? "" : ", ") + n;
    }
    const auto r = runJackprobe({"-i", "No such adapter", "-j"}, work.string());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "pktmon failed: unknown interface No such adapter (interfaces here: " +
                         (list.empty() ? "none" : list) + ")\n");
    // The name is checked before the first command, so a mistyped adapter leaves the packet
    // monitor's existing filters untouched.
    EXPECT_TRUE(standins.calls().empty());
}

}  // namespace
}  // namespace jackprobe
