// Whole runs of jackprobe in-process: every message and exit status of the entry, with
// a stand-in capture step and the shared sample frames.

#include "jackprobe/run.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <future>
#include <iostream>
#include <optional>

#ifdef _WIN32
#include <windows.h>

#include <aclapi.h>
#include <sddl.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "common/environment.h"
#include "discovery/frame_builder.h"
#include "discovery/report.h"
#include "discovery/sample_frames.h"
#include "jackprobe/interrupt.h"
#include "jackprobe/kept_artifacts.h"
#include "jackprobe/options.h"
#include "jackprobe/standard_streams.h"
#include "jackprobe/temp_dir.h"
#include "jackprobe/version.h"
#include "run_test_support.h"
#include "support/files.h"
#include "support/scoped_env.h"
#include "support/scratch_dir.h"

namespace jackprobe {

using namespace kv::discovery;
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using kv::testsupport::readFile;
using kv::testsupport::ScratchDir;
using runtest::bannerBlock;
using runtest::golden;

// What one run leaves behind. The status of -1 stands until run() returns, so an Outcome that was
// never filled cannot pass for a run that ended with 0, 1 or 2.
struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
    // The position in the input file after the run, in octets. ftell gives the logical position,
    // so what the C library read ahead into its buffer does not count. runTo leaves it, like
    // `out`, at its default.
    long inputConsumed = 0;
};

// Runs with standard streams redirected to files in `scratch`.
Outcome runWith(const ScratchDir& scratch, const std::vector<std::string>& args, RunEnvironment env,
                const std::string& input = "") {
    // The input has to be on disk before the file is opened for reading below. Calls that share a
    // scratch folder reuse the same three names, and "wb" empties the outputs of the call before.
    kv::testsupport::writeFile(scratch.str("stdin"), input);
    std::FILE* out = std::fopen(scratch.str("stdout").c_str(), "wb");
    std::FILE* err = std::fopen(scratch.str("stderr").c_str(), "wb");
    std::FILE* in = std::fopen(scratch.str("stdin").c_str(), "rb");
    // `env` is a copy, so the streams set here do not reach the caller's environment, and a test
    // can pass the same one to several runs.
    env.out = out;
    env.err = err;
    env.in = in;
    Outcome o;
    o.status = run(args, env);
    // Asked before the stream is closed, since ftell needs an open one.
    o.inputConsumed = std::ftell(in);
    // Closing flushes what the run left in the buffers. Reading the files back before this could
    // miss the end of the output.
    std::fclose(out);
    std::fclose(err);
    std::fclose(in);
    o.out = readFile(scratch.str("stdout"));
    o.err = readFile(scratch.str("stderr"));
    return o;
}

// Runs with standard output on `out`, which the caller opened and closes; standard error
// to a file in `scratch`.
Outcome runTo(const ScratchDir& scratch, std::FILE* out, const std::vector<std::string>& args,
              RunEnvironment env) {
    // Standard input stays as the caller's `env` has it, and nothing is read back from `out`, so
    // the Outcome carries the status and the error text alone.
    std::FILE* err = std::fopen(scratch.str("stderr").c_str(), "wb");
    env.out = out;
    env.err = err;
    Outcome o;
    o.status = run(args, env);
    std::fclose(err);
    o.err = readFile(scratch.str("stderr"));
    return o;
}

// A capture step that must not be reached.
kv::Status noCapture(const CaptureRequest&, std::FILE*, std::FILE*) {
    // ADD_FAILURE marks the test as failed without leaving the function; the error returned next
    // makes the run end on its failure path instead of looking for a capture file.
    ADD_FAILURE() << "capture started";
    return kv::Error("capture started");
}

// Replaces the occurrences of `from` from left to right. The search goes on behind the inserted
// text, so a `to` that contains `from` is not replaced again. `from` must not be empty: an empty
// one is found at every position and the loop would not end.
std::string replaceAll(std::string s, const std::string& from, const std::string& to) {
    for (auto pos = s.find(from); pos != std::string::npos; pos = s.find(from, pos + to.size())) {
        s.replace(pos, from.size(), to);
    }
    return s;
}

// Lays out the input files that the tests name through placeholders. They are made anew for each
// test in a scratch folder of its own, so a test may change or lock them.
class RunTest : public ::testing::Test {
  protected:
    void SetUp() override {
        sample = scratch.str("sample.pcapng");
        ASSERT_TRUE(testframes::writeCapture(sample, testframes::sampleCaptureFrames()).ok());
        empty = scratch.str("empty.pcapng");
        // A valid capture whose single frame is neither LLDP nor CDP, which tells "nothing found"
        // apart from "cannot be read".
        ASSERT_TRUE(testframes::writeCapture(empty, {testframes::plainFrame(60, 1)}).ok());
        classic = scratch.str("sample.pcap");
        // The same frames in the older file format, so that the report expected of it is the one
        // of the pcapng sample.
        const testframes::Bytes pcap = testframes::classicPcap(testframes::sampleCaptureFrames(),
                                                               testframes::PcapVariant{true, true});
        kv::testsupport::writeFile(classic, std::string(pcap.begin(), pcap.end()));
        notPcapng = scratch.str("notes.txt");
        kv::testsupport::writeFile(notPcapng, "not a capture\n");
        // A path alone: no file is made under it. The empty file below is a different case with a
        // message of its own.
        missing = scratch.str("missing.pcapng");
        nothing = scratch.str("nothing.pcapng");
        kv::testsupport::writeFile(nothing, "");

        // The sample cut 10 octets into the block after the LLDP frame (LLDP found, CDP
        // not), and 10 octets into the LLDP frame's block (nothing usable before it).
        const std::string whole = readFile(sample);
        const std::vector<testframes::Bytes> frames = testframes::sampleCaptureFrames();
        // Walks the file as the writer laid it out, to learn where each packet block starts. The
        // cuts and the byte numbers in the expected messages come from these offsets.
        std::size_t offset = 28 + 32;  // section header and interface blocks
        for (std::size_t i = 0; i < frames.size(); ++i) {
            blockStarts.push_back(offset);
            // A packet block has 28 octets before the frame, the frame padded to a multiple of 4,
            // and 4 octets for the repeated block length. A frame of 61 octets thus takes 28 + 64
            // + 4 = 96.
            offset += 28 + (frames[i].size() + 3) / 4 * 4 + 4;
        }
        // The walk must end exactly at the end of the file. If the writer gave its blocks another
        // size, the cuts below would fall in the wrong place, so the set-up stops here.
        ASSERT_EQ(offset, whole.size());
        cutAfterLLDP = scratch.str("cut-after-lldp.pcapng");
        // Blocks 0 to 2 stay whole, hence the "after 3 packets" in the messages. The 10 octets
        // that follow cover the type and the length of block 3 (8 octets) and a little of its
        // body, so the block is begun but not complete.
        kv::testsupport::writeFile(cutAfterLLDP, whole.substr(0, blockStarts[3] + 10));
        cutBeforeLLDP = scratch.str("cut-before-lldp.pcapng");
        // The LLDP frame is the third one, index 2, so two whole packets come before this cut.
        kv::testsupport::writeFile(cutBeforeLLDP, whole.substr(0, blockStarts[2] + 10));
    }

    // Fills the placeholders of a test table with the paths of this test, which are not known when
    // the tables are written. The braces keep the names apart: "{nothing}" does not match within
    // "{notpcapng}". A placeholder not listed here passes through unchanged.
    std::string expand(const std::string& s) const {
        std::string r = replaceAll(s, "{sample}", sample);
        r = replaceAll(r, "{empty}", empty);
        r = replaceAll(r, "{notpcapng}", notPcapng);
        r = replaceAll(r, "{classic}", classic);
        r = replaceAll(r, "{missing}", missing);
        r = replaceAll(r, "{nothing}", nothing);
        r = replaceAll(r, "{cutafterlldp}", cutAfterLLDP);
        r = replaceAll(r, "{cutbeforelldp}", cutBeforeLLDP);
        r = replaceAll(r, "{scratch}", scratch.path().string());
        r = replaceAll(r, "{shipped}", JACKPROBE_SAMPLE);
        return r;
    }

    // Declared before the paths because it is made first and removed last among these members;
    // CaptureRunTest also builds its own folder path from it.
    ScratchDir scratch{"run"};
    std::string sample, empty, classic, notPcapng, missing, nothing, cutAfterLLDP, cutBeforeLLDP;
    std::vector<std::size_t> blockStarts;  // of the sample's packet blocks
};

#ifdef _WIN32
// Whether this Windows program runs under Wine (whose ntdll names its version).
bool runsUnderWine() {
    // GetModuleHandleW finds a module that is loaded already and adds no reference to it, so there
    // is nothing to release.
    HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// The access list of a folder in the security descriptor string format ("D:P(A;...)").
std::string folderAccessList(const std::string& dir) {
    // `dacl` points into `descriptor`, so the descriptor is the one block to free for both. The
    // query asks for the access list and passes null for the owner, the group and the audit list.
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    PACL dacl = nullptr;
    const std::wstring wide = fs::path(dir).wstring();
    if (::GetNamedSecurityInfoW(wide.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                                nullptr, &dacl, nullptr, &descriptor) != ERROR_SUCCESS) {
        // Failures come back as words that no access list can equal, so the comparison in the test
        // fails and shows which step went wrong.
        return "unreadable";
    }
    LPWSTR text = nullptr;
    std::string result = "unconvertible";
    if (::ConvertSecurityDescriptorToStringSecurityDescriptorW(
            descriptor, SDDL_REVISION_1, DACL_SECURITY_INFORMATION, &text, nullptr)) {
        // Narrows the wide text character by character, which loses nothing because this string
        // format uses ASCII for its letters, numbers and signs.
        result.assign(text, text + std::wcslen(text));
        ::LocalFree(text);
    }
    ::LocalFree(descriptor);
    return result;
}
#endif

// One table for the runs on a file and for the command lines that end before a run. Placeholders
// work in `args` and `err`, which go through expand(); `out` is compared as it stands and must not
// hold any.
TEST_F(RunTest, FileModeAndCommandLine) {
    const std::string banner = bannerBlock();
    const std::string report = golden("sample_report.txt");
    const std::string json = golden("sample.json");
    // With an empty golden text the table would ask for little more than the banner, so the test
    // stops here instead of comparing against it.
    ASSERT_FALSE(report.empty());
    ASSERT_FALSE(json.empty());
    // What the sample holds before its CDP frame: the LLDP section alone.
    auto full = collectDiscoveryProtocolsFromPcapng(sample);
    ASSERT_TRUE(full.ok());
    // A copy without its CDP part stands for what a reader has seen when the file ends after the
    // LLDP frame. The expected text is formatted by the same functions as the report, so those
    // cases check what was collected rather than its layout.
    OutputData lldpOnly = *full;
    lldpOnly.CDP.reset();
    const std::string lldpReport = discoveryReportText(lldpOnly);
    // The line feed is added by hand: JSON on standard output ends with one, while JSON written to
    // a file does not.
    const std::string lldpJson = marshalIndentJSON(lldpOnly).value_or("") + "\n";
    // The messages name the start of the damaged block, not the end of the file, which lies 10
    // octets further on.
    const std::string afterLLDP = std::to_string(blockStarts[3]);
    const std::string beforeLLDP = std::to_string(blockStarts[2]);
    const std::string summary = optionSummary();
    const struct {
        const char* name;
        std::vector<std::string> args;
        int status;
        std::string out;
        std::string err;
    } cases[] = {
        {"text report", {"{sample}"}, 0, banner + report, ""},
        {"JSON alone: no banner", {"-j", "{sample}"}, 0, json + "\n", ""},
        {"the shipped sample capture", {"-j", "{shipped}"}, 0, json + "\n", ""},
        {"a classic pcap of the sample frames", {"{classic}"}, 0, banner + report, ""},
        {"raw TLVs after the report",
         {"-raw", "{sample}"},
         0,
         banner + golden("sample_raw.txt"),
         ""},
        {"raw TLVs in the JSON",
         {"-j", "-raw", "{sample}"},
         0,
         golden("sample_raw.json") + "\n",
         ""},
        {"version: the banner's first line alone",
         {"-version", "-j", "{sample}"},
         0,
         banner.substr(0, banner.find('\n') + 1),
         ""},
        {"JSON with =true and two dashes", {"--j=true", "{sample}"}, 0, json + "\n", ""},
        {"JSON switched off again", {"-j", "-j=false", "{sample}"}, 0, banner + report, ""},
        {"capture options have no effect on a file",
         {"-keep-traces", "-duration", "3m", "{sample}"},
         0,
         banner + report,
         ""},
        {"nothing found",
         {"{empty}"},
         0,
         banner + "No LLDP or CDP packets found in capture.\n",
         ""},
        {"nothing found as JSON", {"-j", "{empty}"}, 0, "{}\n", ""},
        // Command-line errors: status 2, the error and the summary, no banner.
        {"-out without -j",
         {"-out", "{scratch}/r.json", "{sample}"},
         2,
         "",
         "-out requires -j\n" + summary},
        {"two files",
         {"{sample}", "{sample}"},
         2,
         "",
         "one capture file at most, 2 were given\n" + summary},
        {"file before an option",
         {"{sample}", "-j"},
         2,
         "",
         "options come before the capture file: \"-j\" follows \"{sample}\"\n" + summary},
        {"two files with JSON",
         {"-j", "{sample}", "{empty}", "{empty}"},
         2,
         "",
         "one capture file at most, 3 were given\n" + summary},
        // Capture files that cannot be read, in plain words.
        {"missing file", {"{missing}"}, 1, banner, "Capture file not found: {missing}\n"},
        {"missing file, JSON", {"-j", "{missing}"}, 1, "", "Capture file not found: {missing}\n"},
        {"neither pcapng nor pcap",
         {"{notpcapng}"},
         1,
         banner,
         "Cannot read the capture file {notpcapng}: not a pcapng or pcap file (starts with 6e 6f "
         "74 20)\n"},
        {"an empty file",
         {"-j", "{nothing}"},
         1,
         "",
         "Cannot read the capture file {nothing}: not a pcapng or pcap file (empty file)\n"},
        {"a folder", {"{scratch}"}, 1, banner, "{scratch} is a folder, not a capture file\n"},
        // A file cut short: what came before the cut, and where the cut is.
        {"cut after the LLDP frame",
         {"{cutafterlldp}"},
         0,
         banner + lldpReport,
         "Warning: the capture file {cutafterlldp} ends early or is damaged at byte " + afterLLDP +
             ", after 3 packets (unexpected end of file); the report shows what came before it\n"},
        {"cut after the LLDP frame, JSON",
         {"-j", "{cutafterlldp}"},
         0,
         lldpJson,
         "Warning: the capture file {cutafterlldp} ends early or is damaged at byte " + afterLLDP +
             ", after 3 packets (unexpected end of file); the report shows what came before it\n"},
        {"cut before anything usable",
         {"{cutbeforelldp}"},
         1,
         banner,
         "The capture file {cutbeforelldp} ends early or is damaged at byte " + beforeLLDP +
             ", after 2 packets (unexpected end of file), and no LLDP or CDP frame came before "
             "it\n"},
        {"cut before anything usable, JSON",
         {"-j", "{cutbeforelldp}"},
         1,
         "",
         "The capture file {cutbeforelldp} ends early or is damaged at byte " + beforeLLDP +
             ", after 2 packets (unexpected end of file), and no LLDP or CDP frame came before "
             "it\n"},
        {"help on standard output", {"-h"}, 0, summary, ""},
        {"help, two dashes", {"--help", "{sample}"}, 0, summary, ""},
        {"undefined flag",
         {"-x", "{sample}"},
         2,
         "",
         "flag provided but not defined: -x\n" + optionSummary()},
        {"malformed duration",
         {"-duration", "65", "{sample}"},
         2,
         "",
         "invalid value \"65\" for flag -duration: missing unit in duration \"65\"\n" +
             optionSummary()},
        {"malformed boolean",
         {"-wait=yes"},
         2,
         "",
         "invalid boolean value \"yes\" for -wait: parse error\n" + optionSummary()},
        {"value missing", {"-out"}, 2, "", "flag needs an argument: -out\n" + optionSummary()},
    };
    // The trace names the case in each failure, and the checks are EXPECTs, so one failing case
    // does not hide those after it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args;
        for (const std::string& a : c.args) {
            args.push_back(expand(a));
        }
        RunEnvironment env;
        // File mode and command-line errors must not touch the network: a capture started by
        // mistake fails the case.
        env.capture = noCapture;
        const Outcome o = runWith(scratch, args, env);
        EXPECT_EQ(o.status, c.status);
        EXPECT_EQ(o.out, c.out);
        EXPECT_EQ(o.err, expand(c.err));
    }
}

TEST_F(RunTest, UnreadableFile) {
    const std::string locked = scratch.str("locked.pcapng");
    kv::testsupport::writeFile(locked, readFile(sample));
    // Takes the rights from a readable copy of the sample, so the refusal can come from the
    // permissions alone and not from the contents.
    fs::permissions(locked, fs::perms::none);
    // Tries the lock before relying on it, since root reads files whatever their permission bits
    // say.
    if (std::FILE* f = std::fopen(locked.c_str(), "rb"); f != nullptr) {
        std::fclose(f);
        // Given back before the skip, because GTEST_SKIP returns from the test at once.
        fs::permissions(locked, fs::perms::owner_all);
        GTEST_SKIP() << "a file without permissions is still readable here (root)";
    }
    RunEnvironment env;
    env.capture = noCapture;
    const Outcome o = runWith(scratch, {"-j", locked}, env);
    // Restored before the checks, so the file is an ordinary one again for the clean-up whatever
    // they find.
    fs::permissions(locked, fs::perms::owner_all);
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err,
              "Cannot open the capture file " + locked + ": " + std::strerror(EACCES) + "\n");
}

TEST_F(RunTest, JsonToFile) {
    const std::string path = scratch.str("result.json");
    kv::testsupport::writeFile(path, std::string(5000, 'x'));  // an older, longer file is truncated
    RunEnvironment env;
    env.capture = noCapture;
    const Outcome o = runWith(scratch, {"-j", "-out", path, sample}, env);
    EXPECT_EQ(o.status, 0);
    // With "-out" the JSON goes to the file and standard output carries the text report with its
    // banner, unlike "-j" alone.
    EXPECT_EQ(o.out, bannerBlock() + golden("sample_report.txt"));
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(readFile(path), golden("sample.json"));  // no line feed after the JSON

    const std::string fresh = scratch.str("fresh.json");
    // The other spellings of the same options, "-out=path" and "--j", and a file that does not
    // exist yet.
    const Outcome again = runWith(scratch, {"-out=" + fresh, "--j", sample}, env);
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(readFile(fresh), golden("sample.json"));
#ifndef _WIN32
    // Mode 0644: others may read the result, in contrast to the capture folder, which is open to
    // its owner alone. The mask leaves the permission bits and drops special ones such as
    // set-group-ID.
    EXPECT_EQ(fs::status(fresh).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                  fs::perms::others_read);
#endif
}

TEST_F(RunTest, JsonFileThatCannotBeWritten) {
    RunEnvironment env;
    env.capture = noCapture;
    // The folders above the file do not exist, and the run is expected to report that rather than
    // to create them.
    const Outcome o =
        runWith(scratch, {"-j", "-out", scratch.str("no/such/folder/r.json"), sample}, env);
    EXPECT_EQ(o.status, 1);
    // The report still comes out in full: a JSON file that fails changes the status and adds a
    // message, but does not take the result from the user.
    EXPECT_EQ(o.out, bannerBlock() + golden("sample_report.txt"));
    // Just the start is compared, since the reason after it is worded by the system.
    EXPECT_TRUE(o.err.starts_with("Failed to write JSON file: ")) << o.err;

    // A device is no JSON file: refused before anything is written to it.
    if (fs::exists("/dev/full")) {
        // Writes to /dev/full fail with "no space left". The expected message speaks of the kind
        // of file instead, which shows that the refusal came before a write.
        const Outcome full = runWith(scratch, {"-j", "-out", "/dev/full", sample}, env);
        EXPECT_EQ(full.status, 1);
        EXPECT_EQ(full.err,
                  "Failed to write JSON file: refusing to write /dev/full: not a regular file "
                  "(a device)\n");
    }
#ifdef _WIN32
    // The same for the null device and a folder of Windows.
    const Outcome nul = runWith(scratch, {"-j", "-out", "NUL", sample}, env);
    // "NUL" names the null device in whatever folder it is used, so it needs no path in front.
    EXPECT_EQ(nul.status, 1);
    EXPECT_EQ(nul.err,
              "Failed to write JSON file: refusing to write NUL: not a regular file "
              "(a device)\n");
#endif
}

#ifndef _WIN32
// A JSON file name under which another user planted a symbolic link (to a file root
// owns, say) or a FIFO: the run refuses it, and the link's target stays as it was.
TEST_F(RunTest, JsonFileThatIsALinkOrNotAFileIsRefused) {
    const std::string victim = scratch.write("victim.conf", "root's settings\n");
    const std::string link = scratch.str("link.json");
    fs::create_symlink(victim, link);
    const std::string dangling = scratch.str("dangling.json");
    // The target does not exist. Opening such a link to create a file would make the target, which
    // the check after the loop would find.
    fs::create_symlink(scratch.str("created-through-the-link"), dangling);
    const std::string fifo = scratch.str("fifo.json");
    // Opening a FIFO for writing normally waits for a reader, so a run that did not look at the
    // kind of file first could hang here.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string folder = scratch.str("folder.json");
    fs::create_directories(folder);
    // `why` is the last part of the message. A symbolic link is named as such before its target is
    // considered, so the link to a file and the dangling one give the same text.
    const struct {
        std::string path;
        std::string why;
    } cases[] = {
        {link, "it is a symbolic link"},
        {dangling, "it is a symbolic link"},
        {fifo, "not a regular file (a FIFO)"},
        {folder, "not a regular file (a folder)"},
    };
    RunEnvironment env;
    env.capture = noCapture;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const Outcome o = runWith(scratch, {"-j", "-out", c.path, sample}, env);
        EXPECT_EQ(o.status, 1);
        // As with other JSON files that fail, the text report is printed all the same.
        EXPECT_EQ(o.out, bannerBlock() + golden("sample_report.txt"));
        EXPECT_EQ(o.err,
                  "Failed to write JSON file: refusing to write " + c.path + ": " + c.why + "\n");
    }
    EXPECT_EQ(readFile(victim), "root's settings\n");
    EXPECT_FALSE(fs::exists(scratch.str("created-through-the-link")));
    // The link itself is still there too: it was not replaced by a regular file of the same name.
    EXPECT_TRUE(fs::is_symlink(link));
}

// A FIFO or a device named as the capture: refused at once, not waited on for ever.
TEST_F(RunTest, FifoOrDeviceAsTheCaptureIsRefused) {
    const std::string fifo = scratch.str("capture.fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        std::string path;
        std::string kind;
    } cases[] = {{fifo, "a FIFO"}, {"/dev/null", "a device"}};
    RunEnvironment env;
    env.capture = noCapture;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // The run goes to a thread of its own so that this one can put a limit on it.
        // std::launch::async is needed: a deferred call would not start before get(), and
        // wait_for() would report it as deferred, not ready.
        auto pending =
            std::async(std::launch::async, [&] { return runWith(scratch, {c.path}, env); });
        if (pending.wait_for(10s) != std::future_status::ready) {
            // The run waits for a writer: give it one (and so an end) to finish the test.
            const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            // With O_NONBLOCK, opening the FIFO for writing fails at once when nobody has it open
            // for reading, so this cannot block in turn. Closing the descriptor gives a waiting
            // reader its end of file.
            if (fd >= 0) {
                ::close(fd);
            }
            // The thread uses `env`, `c` and `scratch` by reference, so it must have ended before
            // the test goes on.
            pending.wait();
            ADD_FAILURE() << "the run blocked on " << c.path;
        }
        const Outcome o = pending.get();
        EXPECT_EQ(o.status, 1);
        // The banner is out before the file is looked at, so it appears even though the capture is
        // refused.
        EXPECT_EQ(o.out, bannerBlock());
        EXPECT_EQ(o.err, c.path + " is " + c.kind + ", not a capture file\n");
    }
}
#endif

TEST_F(RunTest, WaitReadsOneLine) {
    RunEnvironment env;
    env.capture = noCapture;
    const Outcome o = runWith(scratch, {"-wait", empty}, env, "\nmore input\n");
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.out, bannerBlock() + "No LLDP or CDP packets found in capture.\n" +
                         "\nPress Enter to exit...\n");
    // The first line is just the line feed, so one octet is consumed and "more input" is left for
    // whoever reads the stream next.
    EXPECT_EQ(o.inputConsumed, 1);

    const Outcome typed = runWith(scratch, {"-wait", "-j", empty}, env, "abc\nrest");
    // The prompt follows the JSON on standard output as well, so "-wait" with "-j" gives output
    // that is not JSON alone.
    EXPECT_EQ(typed.out, "{}\n\nPress Enter to exit...\n");
    // Text typed before Enter belongs to the line: "abc" and the line feed make 4 octets, and
    // "rest" stays unread.
    EXPECT_EQ(typed.inputConsumed, 4);

    // At the end of the input there is no line to wait for. The run must treat this as an answer
    // and keep its status.
    const Outcome closed = runWith(scratch, {"--wait=true", empty}, env, "");
    EXPECT_EQ(closed.status, 0);
    EXPECT_TRUE(closed.out.ends_with("\nPress Enter to exit...\n"));
}

// An interrupt as the technician gives it: SIGINT on Linux (through the watch's signal
// handler), what the console control handler does on Windows.
void interruptNow() {
#ifdef _WIN32
    requestInterrupt();
#else
    // raise() returns after the signal handler has run in this thread, so the interrupt is on
    // record when the capture step goes on. It must be called while the run watches for SIGINT; by
    // default the signal would end the test program.
    std::raise(SIGINT);
#endif
}

// Capture mode: a stand-in capture step that records its request and behaves as asked.
struct FakeCapture {
    // What the step does when called. Fails, FailsWithoutRights and InterruptedStopFails return an
    // error before anything is printed or written. The others print the capturing line, write what
    // their name says and return success; InterruptedWhileCapturing writes a good capture first
    // and then interrupts.
    enum class Writes {
        Capture,
        CaptureAndTrace,
        Nothing,
        NotACapture,
        Fails,
        FailsWithoutRights,
        InterruptedWhileCapturing,
        InterruptedStopFails,
    };
    Writes writes = Writes::Capture;
    // A copy of the last request, for tests that need the capture folder's path after the run. It
    // keeps its default value when the step was not called.
    CaptureRequest request;
    int calls = 0;
    // Called with the progress stream after the capturing line.
    std::function<void(std::FILE*)> whileCapturing;

    // The function returned holds a pointer to this object, so the FakeCapture must stay alive and
    // in place for as long as a run may call it.
    CaptureFunction function() {
        return [this](const CaptureRequest& r, std::FILE* out, std::FILE*) {
            ++calls;
            // Recorded before the outcome is chosen, so tests can check what became of the folder
            // after a failed capture too.
            request = r;
            const fs::path folder(r.dir);
            switch (writes) {
                case Writes::Fails:
                    return kv::Status(
                        kv::Error("pktmon start: exit status 1 (output: Access is denied.)"));
                case Writes::FailsWithoutRights:
                    // The second argument is the code by which captureFailureHint() knows this
                    // error. The error of the case above has none and so gets no hint.
                    return kv::Status(kv::Error("pcap open eth0: Operation not permitted",
                                                std::string(kCapturePermissionCode)));
                case Writes::InterruptedStopFails:
                    return kv::Status(interruptedError("the packet monitor did not stop"));
                default:
                    break;
            }
            // Goes to the progress stream the run passes in: standard output in text mode,
            // standard error with "-j". It stays in that stream's buffer until someone flushes it.
            const std::string line = capturingLine(r.duration);
            std::fwrite(line.data(), 1, line.size(), out);
            if (whileCapturing) {
                whileCapturing(out);
            }
            if (writes == Writes::NotACapture) {
                // "garb" is 67 61 72 62 in hexadecimal, the four octets that the expected message
                // quotes.
                kv::testsupport::writeFile((folder / "discovery.pcapng").string(), "garbage");
            } else if (writes != Writes::Nothing) {
                // An EXPECT, since the ASSERT macros return without a value and cannot be used in
                // a function that returns a status.
                EXPECT_TRUE(testframes::writeCapture((folder / "discovery.pcapng").string(),
                                                     testframes::sampleCaptureFrames())
                                .ok());
            }
            if (writes == Writes::CaptureAndTrace) {
                kv::testsupport::writeFile((folder / "PktMon.etl").string(), "trace");
            }
            if (writes == Writes::InterruptedWhileCapturing) {
                // Comes after the capture file was written, so a run with "-keep-traces" has
                // something to keep when it is interrupted.
                interruptNow();
            }
            // Success also after an interrupt: the run has to notice the interrupt by itself and
            // cannot rely on an error from the capture step.
            return kv::Status();
        };
    }
};

// Adds a temporary folder of its own for each test, so a capture folder left behind shows up as an
// entry in it, and brings the current folder back after tests that change it.
class CaptureRunTest : public RunTest {
  protected:
    void SetUp() override {
        RunTest::SetUp();
        fs::create_directories(temp);
        // Set after the folder exists, which is why the member is optional: it cannot be
        // constructed together with the fixture.
        tempEnv.emplace(tempName(), temp.string());
        savedCwd = fs::current_path();
    }
    // Runs before the scratch folder is removed with the fixture. A current folder inside it would
    // be in the way, as Windows does not remove a folder that is in use as one.
    void TearDown() override { fs::current_path(savedCwd); }
    // The environment variable that names the temporary folder on this platform; tests that move
    // the folder must set the same one.
    static const char* tempName() {
#ifdef _WIN32
        return "TMP";
#else
        return "TMPDIR";
#endif
    }
    // What is in the temporary folder now. Empty after a run means that the run removed its
    // capture folder, and one entry that a folder was kept.
    std::vector<fs::path> tempEntries() const {
        std::vector<fs::path> entries;
        for (const auto& e : fs::directory_iterator(temp)) {
            entries.push_back(e.path());
        }
        return entries;
    }

    // Can use `scratch` here because the members of the base class are constructed before those of
    // this one.
    fs::path temp = scratch.path() / "tmp";
    std::optional<kv::testsupport::ScopedEnv> tempEnv;
    fs::path savedCwd;
};

TEST_F(CaptureRunTest, TemporaryFolderRemovedAfterSuccess) {
    FakeCapture capture;
    RunEnvironment env;
    env.capture = capture.function();
    const Outcome o = runWith(scratch, {"--duration=2.4s", "-j"}, env);
    EXPECT_EQ(o.status, 0) << o.err;
    // JSON to standard output: nothing else there, the progress on standard error.
    EXPECT_EQ(o.out, golden("sample.json") + "\n");
    EXPECT_EQ(o.err, capturingLine(2400ms));
    EXPECT_EQ(capture.calls, 1);
    // "2.4s" is read as a duration with a fraction and must arrive exactly, not rounded to whole
    // seconds.
    EXPECT_EQ(capture.request.duration, 2400ms);
    EXPECT_EQ(capture.request.interfaceName, "");
    EXPECT_FALSE(capture.request.untilFound);
    // Directly below the folder named by the environment, which shows that the variable was
    // followed.
    EXPECT_EQ(fs::path(capture.request.dir).parent_path(), temp);
    EXPECT_TRUE(fs::path(capture.request.dir).filename().string().starts_with("jackprobe-"))
        << capture.request.dir;
    EXPECT_TRUE(tempEntries().empty());

    FakeCapture defaults;
    env.capture = defaults.function();
    const Outcome text = runWith(scratch, {"-i", "eth1", "-until-found"}, env);
    EXPECT_EQ(text.status, 0);
    // In text mode the progress line belongs to standard output, between the banner and the
    // report, and standard error stays empty.
    EXPECT_EQ(text.out,
              bannerBlock() + capturingLine(defaultCaptureDuration) + golden("sample_report.txt"));
    EXPECT_EQ(text.err, "");
    EXPECT_EQ(defaults.request.duration, defaultCaptureDuration);
    EXPECT_EQ(defaults.request.interfaceName, "eth1");
    EXPECT_TRUE(defaults.request.untilFound);
    EXPECT_NE(defaults.request.dir, capture.request.dir);  // a new folder every run
    EXPECT_TRUE(tempEntries().empty());
}

TEST_F(CaptureRunTest, FailedCaptureRemovesItsEmptyFolder) {
    const std::string prefix(captureFailurePrefix());
    // Must have the same text and code as the error FakeCapture returns for FailsWithoutRights,
    // since the expected output is built from it.
    const kv::Error noRights("pcap open eth0: Operation not permitted",
                             std::string(kCapturePermissionCode));
    const std::string capturing = capturingLine(defaultCaptureDuration);
    const struct {
        const char* name;
        FakeCapture::Writes writes;
        std::vector<std::string> args;
        std::string out;
        std::string err;  // "{dir}": the capture folder, "{capture}": the capture in it
        bool folderStays;
    } cases[] = {
        {"capture fails",
         FakeCapture::Writes::Fails,
         {"-duration", "1s"},
         bannerBlock(),
         prefix + "pktmon start: exit status 1 (output: Access is denied.)\n",
         false},
        {"capture lacks the rights: the platform's hint follows",
         FakeCapture::Writes::FailsWithoutRights,
         {},
         bannerBlock(),
         prefix + noRights.text() + "\n" + captureFailureHint(noRights),
         false},
        {"no capture file",
         FakeCapture::Writes::Nothing,
         {"-j"},
         "",
         capturing + "No capture file found at {capture}\n",
         false},
        {"a capture that cannot be read stays for a look",
         FakeCapture::Writes::NotACapture,
         {"-j"},
         "",
         capturing + "Cannot read the capture file {capture}: not a pcapng or pcap file (starts "
                     "with 67 61 72 62)\nThe capture's files are kept in {dir}\n",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeCapture capture;
        capture.writes = c.writes;
        RunEnvironment env;
        env.capture = capture.function();
        const Outcome o = runWith(scratch, c.args, env);
        EXPECT_EQ(o.status, 1);
        EXPECT_EQ(o.out, c.out);
        // The folder's name is new in every run, so the placeholders can be filled in only now.
        const std::string dir = capture.request.dir;
        const std::string err =
            replaceAll(c.err, "{capture}", (fs::path(dir) / "discovery.pcapng").string());
        EXPECT_EQ(o.err, replaceAll(err, "{dir}", dir));
        // An empty capture folder has nothing to look at and goes, while an unreadable capture is
        // evidence and stays together with its folder.
        EXPECT_EQ(fs::is_directory(dir), c.folderStays);
    }
    // Over the four cases one folder is left, that of the unreadable capture.
    EXPECT_EQ(tempEntries().size(), 1u);
#ifndef _WIN32
    EXPECT_NE(captureFailureHint(noRights).find("CAP_NET_RAW"), std::string::npos);
#endif
    // An error without the permission code gets no hint, so unrelated failures are not blamed on
    // missing rights.
    EXPECT_EQ(captureFailureHint(kv::Error("other")), "");
}

// The runs whose standard output fails: every kind of output, a failed run, and capture
// mode, which stops before the capture when the banner cannot be written.
struct OutputFailureCase {
    const char* name;
    std::vector<std::string> args;
    int status;
    int captures;     // how often the capture ran
    std::string err;  // before the line about the output, if any
};

TEST_F(CaptureRunTest, OutputThatCannotBeWritten) {
    // /dev/full can be opened like a file, but data written to it fails with ENOSPC. Systems
    // without it skip the test.
    if (std::FILE* probe = std::fopen("/dev/full", "wb"); probe != nullptr) {
        std::fclose(probe);
    } else {
        GTEST_SKIP() << "no /dev/full here to stand for a full disk";
    }
    const std::string message =
        "jackprobe: cannot write the output: " + std::string(std::strerror(ENOSPC)) + "\n";
    // Help and version are here too: they would end with 0, but output that got lost turns that
    // into 1. In text mode the banner fails before the capture, hence 0 captures; with "-j" there
    // is no banner, so the capture runs once and the JSON fails after it.
    const OutputFailureCase cases[] = {
        {"text report", {"{sample}"}, 1, 0, ""},
        {"JSON", {"-j", "{sample}"}, 1, 0, ""},
        {"text report beside a JSON file",
         {"-j", "-out", "{scratch}/r.json", "{sample}"},
         1,
         0,
         ""},
        {"help", {"-h"}, 1, 0, ""},
        {"version", {"-version"}, 1, 0, ""},
        {"a failed run says both", {"{missing}"}, 1, 0, "Capture file not found: {missing}\n"},
        {"capture: no capture after the banner failed", {}, 1, 0, ""},
        {"capture with JSON: the JSON fails after it",
         {"-j"},
         1,
         1,
         capturingLine(defaultCaptureDuration)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args;
        for (const std::string& a : c.args) {
            args.push_back(expand(a));
        }
        FakeCapture capture;
        RunEnvironment env;
        env.capture = capture.function();
        // Opened anew for each case, because the error mark of a stream stays set after a failed
        // write and would carry over into the next run.
        std::FILE* full = std::fopen("/dev/full", "wb");
        ASSERT_NE(full, nullptr);
        const Outcome o = runTo(scratch, full, args, env);
        std::fclose(full);
        EXPECT_EQ(o.status, c.status);
        // The run's own error comes first and the line about the output last, so neither hides the
        // other.
        EXPECT_EQ(o.err, expand(c.err) + message);
        EXPECT_EQ(capture.calls, c.captures);
        EXPECT_TRUE(tempEntries().empty());
    }
}

#ifndef _WIN32
// A reader that goes away ("| head -c1"): the run ends without a word, its temporary
// folder removed, with the status of a closed pipe; a run that failed keeps its status.
TEST_F(CaptureRunTest, ClosedPipeEndsQuietlyAndRemovesTheFolder) {
    // Kept to be put back at the end, since how a signal is handled belongs to the whole process
    // and would carry over into later tests.
    struct sigaction before {};
    ::sigaction(SIGPIPE, nullptr, &before);
    // Needed before the first write: by default a write to a pipe without a reader raises SIGPIPE,
    // which would end the test program itself.
    letClosedPipesFailWrites();
    // A closed pipe adds no message of its own, so `err` is the full error text here. The last two
    // cases show the limits: a failure of the run outranks the closed pipe, and a reader lost
    // during the capture is still noticed after it.
    const OutputFailureCase cases[] = {
        {"text report", {"{sample}"}, kClosedOutputStatus, 0, ""},
        {"JSON", {"-j", "{sample}"}, kClosedOutputStatus, 0, ""},
        {"capture: no capture after the banner failed", {}, kClosedOutputStatus, 0, ""},
        {"capture with JSON",
         {"-j"},
         kClosedOutputStatus,
         1,
         capturingLine(defaultCaptureDuration)},
        {"a failed run", {"{missing}"}, 1, 0, "Capture file not found: {missing}\n"},
        // The reader takes the banner and goes while the capture runs; the capture's own
        // flush of its progress line meets the closed pipe.
        {"the reader goes during the capture", {}, kClosedOutputStatus, 1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args;
        for (const std::string& a : c.args) {
            args.push_back(expand(a));
        }
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        // True for the last case alone. "capture with JSON" captures once as well, but has an
        // argument.
        const bool readerStays = c.captures == 1 && c.args.empty();
        FakeCapture capture;
        if (readerStays) {
            // The banner has gone into the pipe by now, whose buffer holds it without anyone
            // reading. The reader's end is closed in the middle of the capture, and the flush then
            // sends the waiting progress line into the closed pipe.
            capture.whileCapturing = [&](std::FILE* out) {
                ::close(fds[0]);
                std::fflush(out);
            };
        } else {
            ::close(fds[0]);
        }
        RunEnvironment env;
        env.capture = capture.function();
        // The stream takes over the descriptor, so the fclose() below closes the pipe's writing
        // end as well.
        std::FILE* closed = ::fdopen(fds[1], "wb");
        ASSERT_NE(closed, nullptr);
        const Outcome o = runTo(scratch, closed, args, env);
        std::fclose(closed);
        EXPECT_EQ(o.status, c.status);
        EXPECT_EQ(o.err, expand(c.err));
        EXPECT_EQ(capture.calls, c.captures);
        EXPECT_TRUE(tempEntries().empty());
    }
    ::sigaction(SIGPIPE, &before, nullptr);
}
#endif

TEST_F(CaptureRunTest, InterruptStopsTheRunAndRemovesTheFolder) {
    const fs::path work = scratch.path() / "kept";
    fs::create_directories(work);
    // The cases share one current folder, and the one that keeps its capture comes last. Placed
    // earlier, its file would still be there when the others check that none was kept.
    const struct {
        const char* name;
        FakeCapture::Writes writes;
        std::vector<std::string> args;
        std::string err;  // after the capture's own lines
        bool keeps;       // the capture is kept in the current folder
    } cases[] = {
        {"interrupt during the capture",
         FakeCapture::Writes::InterruptedWhileCapturing,
         {"-j"},
         "Interrupted: capture stopped.\n",
         false},
        {"the capture reports that stopping failed",
         FakeCapture::Writes::InterruptedStopFails,
         {"-wait"},  // an interrupted run does not wait
         "Interrupted: the packet monitor did not stop.\n",
         false},
        {"kept artifacts stay",
         FakeCapture::Writes::InterruptedWhileCapturing,
         {"-keep-traces", "-j"},
         "Interrupted: capture stopped.\n",
         true},
    };
#ifndef _WIN32
    // Kept to compare with what is in force after the runs.
    struct sigaction before {};
    ::sigaction(SIGINT, nullptr, &before);
#endif
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::current_path(work);
        FakeCapture capture;
        capture.writes = c.writes;
        RunEnvironment env;
        env.capture = capture.function();
        // The line feed is there to be left alone: a run that waited for Enter would take it and
        // show 1 octet consumed.
        const Outcome o = runWith(scratch, c.args, env, "\n");
        fs::current_path(savedCwd);
        EXPECT_EQ(o.status, kInterruptedStatus);
        // Compared from the end, because with "-j" the capture's progress line comes first on the
        // same stream.
        EXPECT_TRUE(o.err.ends_with(c.err)) << o.err;
        EXPECT_EQ(o.out.find("=== LLDP"), std::string::npos) << o.out;
        EXPECT_EQ(o.out.find("Press Enter"), std::string::npos) << o.out;
        EXPECT_EQ(o.inputConsumed, 0);
        // The private folder goes in the keeping case as well; what stays is the copy in the
        // current folder.
        EXPECT_FALSE(fs::exists(capture.request.dir));
        EXPECT_EQ(fs::exists(work / "discovery.pcapng"), c.keeps);
        EXPECT_TRUE(tempEntries().empty());
    }
    // The handling is given back after the run, with no interrupt pending.
    EXPECT_FALSE(interrupted());
#ifndef _WIN32
    struct sigaction after {};
    ::sigaction(SIGINT, nullptr, &after);
    // The run puts its own handler in place while it works and must leave the earlier one behind,
    // or later code in the process would lose its SIGINT.
    EXPECT_EQ(after.sa_handler, before.sa_handler);
#endif
}

TEST_F(CaptureRunTest, WaitAlsoAfterAFailure) {
    // For the two cases with a file the value of `writes` does not matter, since file mode does
    // not reach the capture step.
    const struct {
        const char* name;
        std::vector<std::string> args;
        FakeCapture::Writes writes;
    } cases[] = {
        {"missing file", {"-wait", "{missing}"}, FakeCapture::Writes::Capture},
        {"neither pcapng nor pcap", {"-wait", "-j", "{notpcapng}"}, FakeCapture::Writes::Capture},
        {"capture fails", {"-wait"}, FakeCapture::Writes::Fails},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args;
        for (const std::string& a : c.args) {
            args.push_back(expand(a));
        }
        FakeCapture capture;
        capture.writes = c.writes;
        RunEnvironment env;
        env.capture = capture.function();
        const Outcome o = runWith(scratch, args, env, "\nmore\n");
        EXPECT_EQ(o.status, 1);
        // The prompt goes to standard output even when the run failed and "-j" was given, so a
        // window opened for the run stays until its message was read.
        EXPECT_TRUE(o.out.ends_with("\nPress Enter to exit...\n")) << o.out;
        EXPECT_EQ(o.inputConsumed, 1);
    }
    // A command-line error ends before the run: no wait.
    RunEnvironment env;
    env.capture = noCapture;
    // An undefined option and "-out" without "-j". Both are found while the command line is
    // checked, even though "-wait" itself was read before the error.
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"-wait", "-x"}, {"-wait", "-out", "r.json"}}) {
        const Outcome bad = runWith(scratch, args, env, "\n");
        EXPECT_EQ(bad.status, 2);
        EXPECT_EQ(bad.inputConsumed, 0);
    }
}

TEST_F(CaptureRunTest, TemporaryFolderCannotBeMade) {
    // Replaces the value the fixture set with the path of a folder that was not made, so creating
    // a capture folder in it fails.
    kv::setEnv(tempName(), (scratch.path() / "absent").string());
    FakeCapture capture;
    RunEnvironment env;
    env.capture = capture.function();
    const Outcome o = runWith(scratch, {}, env);
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.out, bannerBlock());
    EXPECT_TRUE(o.err.starts_with("Failed to create temp dir: ")) << o.err;
    EXPECT_EQ(capture.calls, 0);
}

TEST_F(CaptureRunTest, KeepTracesUsesTheCurrentFolderAndDumpsTheTrace) {
    const fs::path work = scratch.path() / "work";
    fs::create_directories(work);
    fs::current_path(work);
    // Asked back from the system instead of using `work`, since the run prints the path the system
    // gives it, and that may differ when symbolic links are part of the path.
    const std::string cwd = fs::current_path().string();
    const std::string etl = (fs::path(cwd) / "PktMon.etl").string();
    const std::string txt = (fs::path(cwd) / "PktMon.txt").string();
    const std::string capturing = capturingLine(defaultCaptureDuration);

    // One call of the external tool: the folder it was to run in, its name and its arguments.
    struct Call {
        std::string dir, name;
        std::vector<std::string> args;
    };
    const struct {
        const char* name;
        std::vector<std::string> args;
        FakeCapture::Writes writes;
        // What the tool answers. In the failing case its output ends with a carriage return and a
        // line feed, and the expected note has them trimmed. In the last case the answer is left
        // empty because the tool must not be called.
        kv::platform::ToolRun dump;
        std::string out;
        std::string err;
        int calls;
    } cases[] = {
        {"dump succeeds",
         {"-keep-traces"},
         FakeCapture::Writes::CaptureAndTrace,
         {{"Processed 12 packets", "", 0, false}, std::nullopt},
         bannerBlock() + "Capture artifacts will be saved to: " + cwd + "\n" + capturing +
             golden("sample_report.txt"),
         "ETL text dump: " + txt +
             " (search for 01-00-0c-cc-cc-cc to verify CDP). If CDP is in ETL but not in "
             "pcapng, try: pktmon etl2pcap PktMon.etl -o discovery.pcapng --component-id <id> "
             "for each id from 'pktmon list'.\n",
         1},
        {"dump fails: a note only",
         {"-keep-traces", "-j"},
         FakeCapture::Writes::CaptureAndTrace,
         {{"Unknown parameter --hex\r\n", "", 87, false}, kv::Error("exit status 87")},
         golden("sample.json") + "\n",
         "Capture artifacts will be saved to: " + cwd + "\n" + capturing +
             "Note: pktmon etl2txt failed: exit status 87 (output: Unknown parameter --hex)\n",
         1},
        {"no trace: no dump",
         {"-keep-traces", "-j"},
         FakeCapture::Writes::Capture,
         {},
         golden("sample.json") + "\n",
         "Capture artifacts will be saved to: " + cwd + "\n" + capturing,
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share the current folder. A file left by the case before would be "there
        // already" and the new one would be kept under another name.
        for (const char* name : {"PktMon.etl", "discovery.pcapng", "PktMon.txt"}) {
            fs::remove(fs::path(cwd) / name);
        }
        std::vector<Call> calls;
        FakeCapture capture;
        capture.writes = c.writes;
        RunEnvironment env;
        env.capture = capture.function();
        // Takes the place of starting the real tool: records the call and returns the prepared
        // answer without writing a dump file.
        env.runCommand = [&](const std::string& dir, const std::string& name,
                             const std::vector<std::string>& args) {
            calls.push_back({dir, name, args});
            return c.dump;
        };
        const Outcome o = runWith(scratch, c.args, env);
        // A failing dump is worth a note but does not make the run fail, as the report is complete
        // without it.
        EXPECT_EQ(o.status, 0);
        EXPECT_EQ(o.out, c.out);
        EXPECT_EQ(o.err, c.err);
        // The capture and the packet monitor work in a private folder of their own,
        // which goes after the run; their files are copied into the current folder.
        const fs::path privateDir(capture.request.dir);
        EXPECT_EQ(privateDir.parent_path(), temp);
        EXPECT_FALSE(fs::exists(privateDir));
        // An ASSERT, because calls[0] is read next and does not exist if the call is missing.
        ASSERT_EQ(static_cast<int>(calls.size()), c.calls);
        if (c.calls == 1) {
            EXPECT_EQ(calls[0].dir, privateDir.string());
            EXPECT_EQ(calls[0].name, "pktmon");
            // The trace is named by its full path and the dump by its bare name, which lands in
            // the private folder because the tool runs there.
            EXPECT_EQ(calls[0].args,
                      (std::vector<std::string>{"etl2txt", (privateDir / "PktMon.etl").string(),
                                                "-o", "PktMon.txt", "--hex"}));
        }
        // The current folder holds the kept capture (and the trace when there was one).
        EXPECT_EQ(readFile((fs::path(cwd) / "discovery.pcapng").string()), readFile(sample));
        // A trace is kept exactly when the capture step wrote one.
        EXPECT_EQ(fs::exists(etl), c.writes == FakeCapture::Writes::CaptureAndTrace);
    }
    EXPECT_TRUE(tempEntries().empty());
}

// "-keep-traces" as root or administrator in a folder that others can write to: links
// (or files) planted there under the names of the capture's files are neither followed
// nor overwritten; each file is kept under a free name and the run says which.
TEST_F(CaptureRunTest, KeepTracesNeverWritesThroughAPlantedLink) {
    const fs::path work = scratch.path() / "shared";
    fs::create_directories(work);
    const std::string victim = scratch.write("victim.conf", "root's settings\n");
    const char* names[] = {"PktMon.etl", "discovery.pcapng", "PktMon.txt"};
    bool links = true;
    for (const char* name : names) {
        // The form with an error code does not throw, so a system that refuses symbolic links can
        // go on with the plain files below.
        std::error_code ec;
        fs::create_symlink(victim, work / name, ec);
        if (ec) {
            // No symbolic links here (Wine): a file of another user under the name.
            links = false;
            kv::testsupport::writeFile((work / name).string(), "someone else's file\n");
        }
    }
    fs::current_path(work);
    const std::string cwd = fs::current_path().string();
    FakeCapture capture;
    capture.writes = FakeCapture::Writes::CaptureAndTrace;
    RunEnvironment env;
    env.capture = capture.function();
    // Writes the dump into the folder it is told to run in, as the tool would, so there is a third
    // file to be kept under a free name.
    env.runCommand = [](const std::string& dir, const std::string&,
                        const std::vector<std::string>&) {
        kv::testsupport::writeFile((fs::path(dir) / "PktMon.txt").string(), "dump\n");
        return kv::platform::ToolRun{};
    };
    const Outcome o = runWith(scratch, {"-keep-traces", "-j"}, env);
    fs::current_path(savedCwd);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, golden("sample.json") + "\n");
    // Full path of a name in the current folder, spelled as the run spells it in its messages.
    const auto at = [&](const std::string& name) { return (fs::path(cwd) / name).string(); };
    EXPECT_EQ(o.err, "Capture artifacts will be saved to: " + cwd + "\n" +
                         capturingLine(defaultCaptureDuration) + "Note: " + at("PktMon.etl") +
                         " exists already; kept as " + at("PktMon-1.etl") + "\n" +
                         "Note: " + at("discovery.pcapng") + " exists already; kept as " +
                         at("discovery-1.pcapng") + "\n" + "Note: " + at("PktMon.txt") +
                         " exists already; kept as " + at("PktMon-1.txt") + "\n" +
                         "ETL text dump: " + at("PktMon-1.txt") +
                         " (search for 01-00-0c-cc-cc-cc to verify CDP). If CDP is in ETL but "
                         "not in pcapng, try: pktmon etl2pcap PktMon.etl -o discovery.pcapng "
                         "--component-id <id> for each id from 'pktmon list'.\n");
    // The three links share this one target, so a write through any of them would show here.
    EXPECT_EQ(readFile(victim), "root's settings\n");
    for (const char* name : names) {
        EXPECT_EQ(fs::is_symlink(work / name), links) << name;
        if (!links) {
            EXPECT_EQ(readFile(at(name)), "someone else's file\n") << name;
        }
    }
    // The contents are checked as well as the names, so a note that promises a file cannot pass
    // when the copy is empty or mixed up.
    EXPECT_EQ(readFile(at("discovery-1.pcapng")), readFile(sample));
    EXPECT_EQ(readFile(at("PktMon-1.etl")), "trace");
    EXPECT_EQ(readFile(at("PktMon-1.txt")), "dump\n");
    EXPECT_TRUE(tempEntries().empty());

    // Every free name taken: the run stops with a clear message instead.
    for (int i = 1; i <= kMaxKeptNameTries; ++i) {
        // Number 0 is the plain name, which the planted entry holds already, so with 1 to
        // kMaxKeptNameTries taken there is nothing left to try. "PktMon-1.etl" from the run above
        // is simply written over.
        kv::testsupport::writeFile(at(keptName("PktMon.etl", i)), "taken");
    }
    fs::current_path(work);
    FakeCapture again;
    again.writes = FakeCapture::Writes::CaptureAndTrace;
    env.capture = again.function();
    const Outcome full = runWith(scratch, {"-keep-traces", "-j"}, env);
    fs::current_path(savedCwd);
    // Unlike a failed dump, files that cannot be kept are an error, since keeping them is what the
    // option asked for.
    EXPECT_EQ(full.status, 1);
    EXPECT_TRUE(
        full.err.ends_with("Failed to keep capture artifacts: no free name for PktMon.etl "
                           "in " +
                           cwd + "\n"))
        << full.err;
    EXPECT_EQ(readFile(victim), "root's settings\n");
}

TEST(KeptName, NumberGoesBeforeTheExtension) {
    // Number 0 gives the name unchanged, so a caller can count up from the plain name; a name
    // without an extension gets the number at its end.
    EXPECT_EQ(keptName("discovery.pcapng", 0), "discovery.pcapng");
    EXPECT_EQ(keptName("discovery.pcapng", 1), "discovery-1.pcapng");
    EXPECT_EQ(keptName("PktMon.etl", 42), "PktMon-42.etl");
    EXPECT_EQ(keptName("trace", 3), "trace-3");
}

#ifdef _WIN32
TEST(TempDir, AccessListGrantsSystemAndAdministratorsAlone) {
    // The text the folder is made with is one the system reads as meant: protected,
    // two entries, nobody else; read back from the descriptor the system built of it.
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    // Widened character by character, which is right for this text because it is plain ASCII.
    const std::wstring text(kTempFolderAccess.begin(), kTempFolderAccess.end());
    ASSERT_TRUE(::ConvertStringSecurityDescriptorToSecurityDescriptorW(
        text.c_str(), SDDL_REVISION_1, &descriptor, nullptr));
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    ASSERT_TRUE(::GetSecurityDescriptorControl(descriptor, &control, &revision));
    // A protected list takes over no entries from the parent folder. Without the mark, rights
    // granted on the temporary folder could be inherited.
    EXPECT_NE(control & SE_DACL_PROTECTED, 0);
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    PACL dacl = nullptr;
    ASSERT_TRUE(::GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted));
    // The pointer matters as much as the flag: a list that is present but null grants access to
    // everyone.
    ASSERT_TRUE(present && dacl != nullptr);
    EXPECT_EQ(dacl->AceCount, 2);
    // In the order in which the entries must appear, as entry i is compared with element i.
    const WELL_KNOWN_SID_TYPE wanted[] = {WinLocalSystemSid, WinBuiltinAdministratorsSid};
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
        void* ace = nullptr;
        ASSERT_TRUE(::GetAce(dacl, i, &ace));
        auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
        EXPECT_EQ(allowed->Header.AceType, ACCESS_ALLOWED_ACE_TYPE);
        EXPECT_EQ(allowed->Mask, FILE_ALL_ACCESS);
        // SidStart is the first part of the account identifier stored at the end of the entry, so
        // its address serves as the address of the whole identifier.
        EXPECT_TRUE(::IsWellKnownSid(&allowed->SidStart, wanted[i])) << i;
    }
    ::LocalFree(descriptor);
}
#endif

TEST(TempDir, NewFolderOpenToItsOwnerAlone) {
    kv::testsupport::ScratchDir scratch("tempdir");
    kv::testsupport::ScopedEnv env(
#ifdef _WIN32
        "TMP",
#else
        "TMPDIR",
#endif
        scratch.str());
    // Two folders with the same prefix from one process, so the rest of the name has to keep them
    // apart.
    auto a = makeTempDir("jackprobe-");
    auto b = makeTempDir("jackprobe-");
    ASSERT_TRUE(a.ok()) << a.error().text();
    ASSERT_TRUE(b.ok()) << b.error().text();
    EXPECT_NE(*a, *b);
    for (const std::string& dir : {*a, *b}) {
        EXPECT_EQ(fs::path(dir).parent_path(), scratch.path());
        EXPECT_TRUE(fs::path(dir).filename().string().starts_with("jackprobe-")) << dir;
        EXPECT_TRUE(fs::is_directory(dir));
#ifdef _WIN32
        // Wine keeps no access lists on files (it shows one made from the Unix mode), so
        // only Windows itself can show the folder's own.
        if (runsUnderWine()) {
            // A line of output rather than a skip, since the checks on the name and the place of
            // the folder still hold under Wine.
            std::cout << "Wine stores no access lists: the folder's is not read back\n";
        } else {
            EXPECT_EQ(folderAccessList(dir), kTempFolderAccess);
        }
#else
        // Mode 0700. The mask drops special bits such as a set-group-ID bit, which a new folder
        // can inherit from its parent.
        EXPECT_EQ(fs::status(dir).permissions() & fs::perms::all, fs::perms::owner_all);
#endif
    }
}

TEST_F(CaptureRunTest, CurrentFolderGone) {
    const fs::path gone = scratch.path() / "gone";
    fs::create_directories(gone);
    fs::current_path(gone);
    std::error_code removeError;
    // Linux lets a process remove its own current folder, while Windows refuses. The error code
    // form keeps that refusal from throwing.
    fs::remove(gone, removeError);
    std::error_code cwdError;
    (void)fs::current_path(cwdError);
    // The test makes sense only if the folder is gone and asking for it fails. Otherwise it goes
    // back to a folder that exists before it skips.
    if (removeError || !cwdError) {
        fs::current_path(savedCwd);
        GTEST_SKIP() << "the current folder cannot be made unreadable here";
    }
    FakeCapture capture;
    RunEnvironment env;
    env.capture = capture.function();
    const Outcome o = runWith(scratch, {"-keep-traces"}, env);
    // Back in an existing folder before the checks, so nothing after this depends on the removed
    // one.
    fs::current_path(savedCwd);
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.out, bannerBlock());
    EXPECT_TRUE(o.err.starts_with("Failed to get current directory: ")) << o.err;
    // The missing folder is found before the capture starts, so no time is spent on a capture that
    // could not be kept.
    EXPECT_EQ(capture.calls, 0);
}

}  // namespace
}  // namespace jackprobe
