#include "jackprobe/run.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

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

// A failed run in capture mode: an empty temporary folder goes, one with files in it
// stays for a look and the run says where.
void leaveTemporaryFolder(std::FILE* err, const std::string& dir, bool removeDir) {
    if (!removeDir) {
        return;
    }
    std::error_code ec;
    if (fs::is_empty(dir, ec) || ec) {
        fs::remove(dir, ec);
        return;
    }
    write(err, "The capture's files are kept in " + dir + "\n");
}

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
int endInterrupted(std::FILE* err, const std::string& dir, bool removeDir,
                   const kv::Status& capture) {
    if (removeDir) {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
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
    // 1. Options.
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

int runParsed(const Options& o, const RunEnvironment& env, CheckedOutput& output) {
    std::FILE* out = env.out;
    std::FILE* err = env.err;

    // 2. The option combinations ("-out" needs "-j", one capture file at most) are
    // checked with the options.

    // 3. The banner, unless the JSON goes to standard output; then standard output holds
    // only the JSON, and the capture's progress goes to standard error.
    const bool jsonToStdout = o.json && o.out.empty();
    std::FILE* progress = jsonToStdout ? err : out;
    if (!jsonToStdout) {
        printBanner(out);
        write(out, "\n");
    }

    // 4. A named capture file, or capture mode.
    std::string pcapPath;
    std::string dir;
    std::string keptDir;  // with "-keep-traces": where the capture's files are kept
    bool removeDir = false;
    std::optional<InterruptWatch> watch;
    if (!o.positional.empty()) {
        pcapPath = o.positional.front();
        if (auto problem = captureFileProblem(pcapPath)) {
            write(err, *problem);
            return 1;
        }
    } else {
        // From here on Ctrl-C stops the capture and removes the temporary folder.
        watch.emplace();

        // 5. The capture folder: always a new private one, also with "-keep-traces",
        // whose files are copied into the current folder afterwards (keepArtifacts).
        if (o.keepTraces) {
            std::error_code ec;
            const fs::path cwd = fs::current_path(ec);
            if (ec) {
                write(err, "Failed to get current directory: " + ec.message() + "\n");
                return 1;
            }
            keptDir = cwd.string();
            write(progress, "Capture artifacts will be saved to: " + keptDir + "\n");
        }
        auto temp = makeTempDir("jackprobe-");
        if (!temp) {
            write(err, "Failed to create temp dir: " + temp.error().text() + "\n");
            return 1;
        }
        dir = *temp;
        removeDir = true;
        // Output that cannot be written fails the run before the capture's wait.
        if (output.flush().state != OutputState::Written) {
            leaveTemporaryFolder(err, dir, removeDir);
            return kStatusOfTheOutput;
        }
        std::fflush(progress);

        // 6. The capture.
        const CaptureRequest request{dir, o.duration, o.interfaceName, o.untilFound};
        const kv::Status captured = env.capture(request, progress, err);
        if (interrupted() || (!captured.ok() && captured.error().has(kInterruptedCode))) {
            // What the capture left is kept all the same.
            if (!keptDir.empty()) {
                if (auto kept = keepArtifacts(dir, keptDir, err); !kept) {
                    write(err, "Failed to keep capture artifacts: " + kept.error().text() + "\n");
                }
            }
            return endInterrupted(err, dir, removeDir, captured);
        }
        if (!captured) {
            write(err, std::string(captureFailurePrefix()) + captured.error().text() + "\n" +
                           captureFailureHint(captured.error()));
            leaveTemporaryFolder(err, dir, removeDir);
            return 1;
        }
        pcapPath = joinPath(dir, kPcapngFileName);
        if (std::error_code ec; !fs::is_regular_file(pcapPath, ec)) {
            write(err, "No capture file found at " + pcapPath + "\n");
            leaveTemporaryFolder(err, dir, removeDir);
            return 1;
        }

        // 7. The text dump of the trace, kept beside it, and the kept files.
        std::error_code ec;
        const bool dumpTrace = o.keepTraces && fs::exists(joinPath(dir, kEtlFileName), ec);
        kv::platform::ToolRun dump;
        if (dumpTrace) {
            dump = env.runCommand(dir, "pktmon",
                                  {"etl2txt", joinPath(dir, kEtlFileName), "-o",
                                   std::string(kEtlTextFileName), "--hex"});
        }
        std::string textDump;
        if (o.keepTraces) {
            auto kept = keepArtifacts(dir, keptDir, err);
            if (!kept) {
                write(err, "Failed to keep capture artifacts: " + kept.error().text() + "\n");
                return 1;
            }
            textDump = *kept;
        }
        if (dumpTrace) {
            if (!dump.ok()) {
                write(err, "Note: " + toolFailure("pktmon etl2txt failed", dump).text() + "\n");
            } else {
                write(err, "ETL text dump: " + textDump +
                               " (search for 01-00-0c-cc-cc-cc to verify CDP). If CDP is in "
                               "ETL but not in pcapng, try: pktmon etl2pcap PktMon.etl -o "
                               "discovery.pcapng --component-id <id> for each id from 'pktmon "
                               "list'.\n");
            }
        }
    }

    // 8. Decoding: what the readable part of the file holds; a damaged or truncated rest
    // is said after the report, and fails the run when nothing was found before it.
    auto scan = scanCaptureFile(pcapPath, CollectOptions{o.raw});
    if (watch && interrupted()) {
        return endInterrupted(err, dir, removeDir, {});
    }
    if (!scan) {
        write(err, "Cannot read the capture file " + pcapPath + ": " + scan.error().text() + "\n");
        leaveTemporaryFolder(err, dir, removeDir);
        return 1;
    }
    const OutputData* data = &scan->data;
    if (scan->damage && !data->LLDP && !data->CDP) {
        write(err, "The " + damageText(pcapPath, *scan->damage) +
                       ", and no LLDP or CDP frame came before it\n");
        leaveTemporaryFolder(err, dir, removeDir);
        return 1;
    }

    // 9. Output.
    if (!o.json) {
        write(out, discoveryReportText(*data));
    } else {
        auto json = marshalIndentJSON(*data);
        if (!json) {
            write(err, "Failed to marshal JSON: " + json.error().text() + "\n");
            leaveTemporaryFolder(err, dir, removeDir);
            return 1;
        }
        if (!o.out.empty()) {
            write(out, discoveryReportText(*data));
            if (auto st = writeFile(o.out, *json); !st) {
                write(err, "Failed to write JSON file: " + st.error().text() + "\n");
                leaveTemporaryFolder(err, dir, removeDir);
                return 1;
            }
        } else {
            write(out, *json + "\n");
        }
    }

    if (scan->damage) {
        write(err, "Warning: the " + damageText(pcapPath, *scan->damage) +
                       "; the report shows what came before it\n");
    }

    // 10. The wait.
    if (o.wait) {
        waitForEnter(output, env.in);
    }

    // 11. The temporary folder goes; a kept folder stays.
    if (removeDir) {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    return 0;
}

}  // namespace

}  // namespace jackprobe
