#include "jackprobe/run.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>

#include "discovery/discovery.h"
#include "discovery/report.h"
#include "jackprobe/interrupt.h"
#include "jackprobe/kept_artifacts.h"
#include "jackprobe/options.h"
#include "jackprobe/output_check.h"
#include "jackprobe/temp_dir.h"
#include "jackprobe/version.h"
#include "jackprobe/written_file.h"

namespace jackprobe {

using namespace kv::discovery;
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kMaker = "Kelvora";
constexpr std::string_view kWebAddress = "https://kelvora.example/jackprobe";

// The status a run returns when its output failed: how it failed decides (1, or
// kClosedOutputStatus for a reader that went away).
constexpr int kStatusOfTheOutput = -1;

void write(std::FILE* f, std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), f);
}

// What a name that is not a file is, for the messages below; empty for a regular file.
std::string_view kindOf(fs::file_type type) {
    switch (type) {
        case fs::file_type::regular:
            return {};
        case fs::file_type::directory:
            return "a folder";
        case fs::file_type::fifo:
            return "a FIFO";
        case fs::file_type::character:
        case fs::file_type::block:
            return "a device";
        case fs::file_type::socket:
            return "a socket";
        default:
            return "not a file";
    }
}

// What keeps the named capture file from being read, in plain words; nothing when it is
// a regular file that opens. The status is read without opening, so a FIFO is named
// before anything waits on it.
std::optional<std::string> captureFileProblem(const std::string& path) {
    std::error_code ec;
    const fs::file_status st = fs::status(path, ec);
    if (ec == std::errc::no_such_file_or_directory || st.type() == fs::file_type::not_found) {
        return "Capture file not found: " + path + "\n";
    }
    if (ec) {
        return "Cannot open the capture file " + path + ": " + ec.message() + "\n";
    }
    if (const std::string_view kind = kindOf(st.type()); !kind.empty()) {
        return path + " is " + std::string(kind) + ", not a capture file\n";
    }
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
        return "Cannot open the capture file " + path + ": " + std::strerror(errno) + "\n";
    }
    std::fclose(f);
    return std::nullopt;
}

// The line about a capture that ends early: where, after how many packets, and why.
std::string damageText(const std::string& path, const CaptureDamage& damage) {
    return "capture file " + path + " ends early or is damaged at byte " +
           std::to_string(damage.offset) + ", after " + std::to_string(damage.packets) +
           (damage.packets == 1 ? " packet" : " packets") + " (" + damage.reason + ")";
}

// The capture's private temporary folder, and how it goes when the run ends: all of it
// after a complete or interrupted run (remove); after a failure an empty folder goes and
// one with files stays for a look, and the run says where (the default, when the owner
// goes out of scope without a word).
class CaptureFolder {
  public:
    CaptureFolder(std::string dir, std::FILE* err) : dir_(std::move(dir)), err_(err) {}
    CaptureFolder(const CaptureFolder&) = delete;
    CaptureFolder& operator=(const CaptureFolder&) = delete;
    ~CaptureFolder() {
        if (!settled_) {
            leaveForALook();
        }
    }

    const std::string& path() const { return dir_; }

    void remove() {
        settled_ = true;
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    // Left as it is, without a word.
    void leaveAsIs() { settled_ = true; }

  private:
    void leaveForALook() {
        std::error_code ec;
        if (fs::is_empty(dir_, ec) || ec) {
            fs::remove(dir_, ec);
            return;
        }
        write(err_, "The capture's files are kept in " + dir_ + "\n");
    }

    std::string dir_;
    std::FILE* err_;
    bool settled_ = false;
};

std::string joinPath(const std::string& dir, std::string_view name) {
    return (fs::path(dir) / fs::path(std::string(name))).string();
}

// Writes `data` to `path` (created or truncated), with permission bits 0644 when the
// file is new; a link or anything but a regular file under the name is refused
// (WrittenFile::openForOutput). Errors: "open <path>: <cause>", "write <path>: <cause>"
// or the refusal.
kv::Status writeFile(const std::string& path, std::string_view data) {
    auto file = WrittenFile::openForOutput(path);
    if (!file) {
        return file.error();
    }
    if (auto st = file->write(data); !st) {
        return st;
    }
    return file->close();
}

// The capture's files, in the order they are kept.
constexpr std::string_view kArtifactNames[] = {kEtlFileName, kPcapngFileName, kEtlTextFileName};

// "-keep-traces": copies the files the capture left in the temporary folder `from` into
// the kept folder `to` as new files; a name taken there gets a free one, and a note on
// `err` says which. Returns the kept path of the text dump (its usual path when there
// is none).
kv::Result<std::string> keepArtifacts(const std::string& from, const std::string& to,
                                      std::FILE* err) {
    std::string textDump = joinPath(to, kEtlTextFileName);
    for (std::string_view name : kArtifactNames) {
        const std::string source = joinPath(from, name);
        std::error_code ec;
        if (!fs::is_regular_file(source, ec)) {
            continue;
        }
        auto kept = keepCopy(source, to, name);
        if (!kept) {
            return kept.error();
        }
        const std::string usual = joinPath(to, name);
        if (*kept != usual) {
            write(err, "Note: " + usual + " exists already; kept as " + *kept + "\n");
        }
        if (name == kEtlTextFileName) {
            textDump = *kept;
        }
    }
    return textDump;
}

// "Press Enter to exit...", then standard input up to and including the next line feed,
// or to its end.
void waitForEnter(CheckedOutput& out, std::FILE* in) {
    write(out.file(), "\nPress Enter to exit...\n");
    (void)out.flush();
    for (int c = std::fgetc(in); c != EOF && c != '\n'; c = std::fgetc(in)) {
    }
}

std::string bannerFirstLine() {
    return "Jackprobe " + std::string(version::Version) + " " + std::string(version::BuildYear) +
           " " + std::string(kMaker) + " " + std::string(kWebAddress) + "\n";
}

// The end of a run stopped by an interrupt: the temporary folder goes, one line says why.
int endInterrupted(std::FILE* err, CaptureFolder& folder, const kv::Status& capture) {
    folder.remove();
    const bool reported = !capture.ok() && capture.error().has(kInterruptedCode);
    write(err, "Interrupted: " + (reported ? capture.error().text() : "capture stopped") + ".\n");
    return kInterruptedStatus;
}

int runParsed(const Options& o, const RunEnvironment& env, CheckedOutput& output);

// The status of a run whose work ended with `status`, once its output is known to have
// reached standard output (or not).
int finishOutput(CheckedOutput& output, const RunEnvironment& env, int status) {
    const OutputCheck check = output.flush();
    switch (check.state) {
        case OutputState::Written:
            break;
        case OutputState::ClosedByReader:
            // The reader has what it wanted: no message, and the status of a program
            // that a closed pipe ends.
            return status == 0 || status == kStatusOfTheOutput ? kClosedOutputStatus : status;
        case OutputState::Failed:
            write(env.err, "jackprobe: cannot write the output: " +
                               std::string(std::strerror(check.cause)) + "\n");
            return status == 0 || status == kStatusOfTheOutput ? 1 : status;
    }
    // The output failed earlier and the flush found nothing left to fail.
    return status == kStatusOfTheOutput ? 1 : status;
}

}  // namespace

void printBanner(std::FILE* out) {
    write(out, bannerFirstLine() +
                   "LLDP/CDP diagnostics tool - identifies switch name, port, and VLAN via "
                   "network packet capture\n");
}

int run(const std::vector<std::string>& args, const RunEnvironment& env) {
    CheckedOutput output(env.out);
    const ParseResult parsed = parseOptions(args);
    if (parsed.outcome == ParseOutcome::Help) {
        write(env.out, optionSummary());
        return finishOutput(output, env, 0);
    }
    if (parsed.outcome == ParseOutcome::Error) {
        write(env.err, parsed.error + "\n" + optionSummary());
        return 2;
    }
    const Options& o = parsed.options;
    if (o.version) {
        write(env.out, bannerFirstLine());
        return finishOutput(output, env, 0);
    }
    const int status = runParsed(o, env, output);
    // A technician who started the tool by double-click reads the error before the
    // window closes.
    if (status == 1 && o.wait) {
        waitForEnter(output, env.in);
    }
    return finishOutput(output, env, status);
}

namespace {

// The report on standard output; with "-j" the JSON document there instead, or in the
// "-out" file beside the report. False when the document cannot be made or written.
bool writeOutputs(const Options& o, const RunEnvironment& env, const OutputData& data) {
    if (!o.json) {
        write(env.out, discoveryReportText(data));
        return true;
    }
    auto json = marshalIndentJSON(data);
    if (!json) {
        write(env.err, "Failed to marshal JSON: " + json.error().text() + "\n");
        return false;
    }
    if (o.out.empty()) {
        write(env.out, *json + "\n");
        return true;
    }
    write(env.out, discoveryReportText(data));
    if (auto st = writeFile(o.out, *json); !st) {
        write(env.err, "Failed to write JSON file: " + st.error().text() + "\n");
        return false;
    }
    return true;
}

// Decodes the capture file and writes what it holds. A damaged or truncated rest of the
// file is said after the report, and fails the run when nothing was found before it.
// `folder` is the capture's temporary folder in capture mode (nullptr for a named file):
// it goes once the run is complete.
int reportCapture(const Options& o, const RunEnvironment& env, CheckedOutput& output,
                  const std::string& pcapPath, CaptureFolder* folder) {
    auto scan = scanCaptureFile(pcapPath, CollectOptions{o.raw});
    if (folder != nullptr && interrupted()) {
        return endInterrupted(env.err, *folder, {});
    }
    if (!scan) {
        write(env.err,
              "Cannot read the capture file " + pcapPath + ": " + scan.error().text() + "\n");
        return 1;
    }
    const OutputData& data = scan->data;
    if (scan->damage && !data.LLDP && !data.CDP) {
        write(env.err, "The " + damageText(pcapPath, *scan->damage) +
                           ", and no LLDP or CDP frame came before it\n");
        return 1;
    }
    if (!writeOutputs(o, env, data)) {
        return 1;
    }
    if (scan->damage) {
        write(env.err, "Warning: the " + damageText(pcapPath, *scan->damage) +
                           "; the report shows what came before it\n");
    }
    if (o.wait) {
        waitForEnter(output, env.in);
    }
    if (folder != nullptr) {
        folder->remove();
    }
    return 0;
}

// With "-keep-traces": the current folder, where the capture's files are kept; said on
// `progress` before the capture starts.
std::optional<std::string> keptFolder(std::FILE* progress, std::FILE* err) {
    std::error_code ec;
    const fs::path cwd = fs::current_path(ec);
    if (ec) {
        write(err, "Failed to get current directory: " + ec.message() + "\n");
        return std::nullopt;
    }
    write(progress, "Capture artifacts will be saved to: " + cwd.string() + "\n");
    return cwd.string();
}

// With "-keep-traces", after a capture: the text dump of the trace made beside it, and
// the capture's files copied from the temporary folder `dir` into `keptDir`. False when
// the files cannot be kept; a failed dump is only noted.
bool keepTraces(const RunEnvironment& env, const std::string& dir, const std::string& keptDir) {
    std::error_code ec;
    const bool dumpTrace = fs::exists(joinPath(dir, kEtlFileName), ec);
    kv::platform::ToolRun dump;
    if (dumpTrace) {
        dump = env.runCommand(
            dir, "pktmon",
            {"etl2txt", joinPath(dir, kEtlFileName), "-o", std::string(kEtlTextFileName), "--hex"});
    }
    auto textDump = keepArtifacts(dir, keptDir, env.err);
    if (!textDump) {
        write(env.err, "Failed to keep capture artifacts: " + textDump.error().text() + "\n");
        return false;
    }
    if (!dumpTrace) {
        return true;
    }
    if (!dump.ok()) {
        write(env.err, "Note: " + toolFailure("pktmon etl2txt failed", dump).text() + "\n");
    } else {
        write(env.err, "ETL text dump: " + *textDump +
                           " (search for 01-00-0c-cc-cc-cc to verify CDP). If CDP is in "
                           "ETL but not in pcapng, try: pktmon etl2pcap PktMon.etl -o "
                           "discovery.pcapng --component-id <id> for each id from 'pktmon "
                           "list'.\n");
    }
    return true;
}

// Capture mode: a capture into a new private temporary folder (also with "-keep-traces",
// whose files are copied into the current folder afterwards), then its report. Ctrl-C
// stops the capture and removes the folder.
int captureAndReport(const Options& o, const RunEnvironment& env, CheckedOutput& output,
                     std::FILE* progress) {
    InterruptWatch watch;
    std::string keptDir;
    if (o.keepTraces) {
        auto kept = keptFolder(progress, env.err);
        if (!kept) {
            return 1;
        }
        keptDir = *kept;
    }
    auto temp = makeTempDir("jackprobe-");
    if (!temp) {
        write(env.err, "Failed to create temp dir: " + temp.error().text() + "\n");
        return 1;
    }
    CaptureFolder folder(*temp, env.err);
    // Output that cannot be written fails the run before the capture's wait.
    if (output.flush().state != OutputState::Written) {
        return kStatusOfTheOutput;
    }
    std::fflush(progress);

    const CaptureRequest request{folder.path(), o.duration, o.interfaceName, o.untilFound};
    const kv::Status captured = env.capture(request, progress, env.err);
    if (interrupted() || (!captured.ok() && captured.error().has(kInterruptedCode))) {
        // What the capture left is kept all the same.
        if (o.keepTraces) {
            if (auto kept = keepArtifacts(folder.path(), keptDir, env.err); !kept) {
                write(env.err, "Failed to keep capture artifacts: " + kept.error().text() + "\n");
            }
        }
        return endInterrupted(env.err, folder, captured);
    }
    if (!captured) {
        write(env.err, std::string(captureFailurePrefix()) + captured.error().text() + "\n" +
                           captureFailureHint(captured.error()));
        return 1;
    }
    const std::string pcapPath = joinPath(folder.path(), kPcapngFileName);
    if (std::error_code ec; !fs::is_regular_file(pcapPath, ec)) {
        write(env.err, "No capture file found at " + pcapPath + "\n");
        return 1;
    }
    if (o.keepTraces && !keepTraces(env, folder.path(), keptDir)) {
        // The files stay where the capture left them.
        folder.leaveAsIs();
        return 1;
    }
    return reportCapture(o, env, output, pcapPath, &folder);
}

// A run after its options were read (their combinations, such as "-out" needing "-j",
// are checked with them): the banner, then the named capture file or a capture.
int runParsed(const Options& o, const RunEnvironment& env, CheckedOutput& output) {
    // JSON to standard output: standard output holds only the JSON, no banner, and the
    // capture's progress goes to standard error.
    const bool jsonToStdout = o.json && o.out.empty();
    std::FILE* progress = jsonToStdout ? env.err : env.out;
    if (!jsonToStdout) {
        printBanner(env.out);
        write(env.out, "\n");
    }
    if (o.positional.empty()) {
        return captureAndReport(o, env, output, progress);
    }
    const std::string& pcapPath = o.positional.front();
    if (auto problem = captureFileProblem(pcapPath)) {
        write(env.err, *problem);
        return 1;
    }
    return reportCapture(o, env, output, pcapPath, nullptr);
}

}  // namespace

}  // namespace jackprobe
