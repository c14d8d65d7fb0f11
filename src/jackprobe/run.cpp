#include "jackprobe/run.h"

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

#include "discovery/discovery.h"
#include "discovery/report.h"
#include "jackprobe/interrupt.h"
#include "jackprobe/options.h"
#include "jackprobe/temp_dir.h"
#include "jackprobe/version.h"

namespace jackprobe {

using namespace kv::discovery;
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kMaker = "Kelvora";
constexpr std::string_view kWebAddress = "https://kelvora.example/jackprobe";
constexpr std::string_view kUsageLine =
    "Usage: jackprobe [--wait] [--keep-traces] [--duration 1m|3m|...] [file.pcapng]\n";

void write(std::FILE* f, std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), f);
}

// The status of `path` as the file checks of the run read it: "stat <path>: <cause>".
kv::Status statFile(const std::string& path) {
    std::error_code ec;
    (void)fs::status(path, ec);
    if (ec) {
        return kv::Error("stat " + path + ": " + ec.message());
    }
    return {};
}

std::string joinPath(const std::string& dir, std::string_view name) {
    return (fs::path(dir) / fs::path(std::string(name))).string();
}

// Writes `data` to `path` (created or truncated), with permission bits 0644 when the
// file is new, as "open <path>: <cause>" or "write <path>: <cause>" on failure.
kv::Status writeFile(const std::string& path, std::string_view data) {
    std::error_code ec;
    const bool existed = fs::exists(path, ec);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
        return kv::Error("open " + path + ": " +
                         std::error_code(errno, std::generic_category()).message());
    }
    const bool written = std::fwrite(data.data(), 1, data.size(), f) == data.size();
    int failure = written ? 0 : errno;
    if (std::fclose(f) != 0 && written) {
        failure = errno;
    }
    if (!written || failure != 0) {
        return kv::Error("write " + path + ": " +
                         std::error_code(failure, std::generic_category()).message());
    }
    if (!existed) {
        using P = fs::perms;
        fs::permissions(path, P::owner_read | P::owner_write | P::group_read | P::others_read,
                        fs::perm_options::replace, ec);
    }
    return {};
}

// "Press Enter to exit...", then standard input up to and including the next line feed,
// or to its end.
void waitForEnter(std::FILE* out, std::FILE* in) {
    write(out, "\nPress Enter to exit...\n");
    std::fflush(out);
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

int runParsed(const Options& o, const RunEnvironment& env);

}  // namespace

void printBanner(std::FILE* out) {
    write(out, bannerFirstLine() +
                   "LLDP/CDP diagnostics tool - identifies switch name, port, and VLAN via "
                   "network packet capture\n");
}

int run(const std::vector<std::string>& args, const RunEnvironment& env) {
    // 1. Options.
    const ParseResult parsed = parseOptions(args);
    if (parsed.outcome == ParseOutcome::Help) {
        write(env.err, optionSummary());
        return 0;
    }
    if (parsed.outcome == ParseOutcome::Error) {
        write(env.err, parsed.error + "\n" + optionSummary());
        return 2;
    }
    const Options& o = parsed.options;
    if (o.version) {
        write(env.out, bannerFirstLine());
        std::fflush(env.out);
        return 0;
    }
    const int status = runParsed(o, env);
    // A technician who started the tool by double-click reads the error before the
    // window closes.
    if (status == 1 && o.wait) {
        waitForEnter(env.out, env.in);
    }
    std::fflush(env.out);
    return status;
}

namespace {

int runParsed(const Options& o, const RunEnvironment& env) {
    std::FILE* out = env.out;
    std::FILE* err = env.err;

    // 2. A JSON file needs JSON.
    if (!o.out.empty() && !o.json) {
        write(err, "Error: -out requires -j flag\n");
        return 1;
    }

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
    bool removeDir = false;
    std::optional<InterruptWatch> watch;
    if (o.positional.size() == 1) {
        pcapPath = o.positional.front();
        if (auto st = statFile(pcapPath); !st) {
            write(err, "File not found: " + pcapPath + ": " + st.error().text() + "\n");
            return 1;
        }
    } else if (o.positional.size() > 1) {
        write(err, kUsageLine);
        return 1;
    } else {
        // From here on Ctrl-C stops the capture and removes the temporary folder.
        watch.emplace();

        // 5. The capture folder.
        if (o.keepTraces) {
            std::error_code ec;
            const fs::path cwd = fs::current_path(ec);
            if (ec) {
                write(err, "Failed to get current directory: " + ec.message() + "\n");
                return 1;
            }
            dir = cwd.string();
            write(progress, "Capture artifacts will be saved to: " + dir + "\n");
        } else {
            auto temp = makeTempDir("jackprobe-");
            if (!temp) {
                write(err, "Failed to create temp dir: " + temp.error().text() + "\n");
                return 1;
            }
            dir = *temp;
            removeDir = true;
        }
        std::fflush(progress);

        // 6. The capture.
        const CaptureRequest request{dir, o.duration, o.interfaceName, o.untilFound};
        const kv::Status captured = env.capture(request, progress, err);
        if (interrupted() || (!captured.ok() && captured.error().has(kInterruptedCode))) {
            return endInterrupted(err, dir, removeDir, captured);
        }
        if (!captured) {
            write(err, std::string(captureFailurePrefix()) + captured.error().text() + "\n" +
                           captureFailureHint(captured.error()));
            return 1;
        }
        pcapPath = joinPath(dir, kPcapngFileName);
        if (auto st = statFile(pcapPath); !st) {
            write(err, "No capture file found at " + pcapPath + ": " + st.error().text() + "\n");
            return 1;
        }

        // 7. The text dump of the trace, kept beside it.
        std::error_code ec;
        if (o.keepTraces && fs::exists(joinPath(dir, kEtlFileName), ec)) {
            const kv::platform::ToolRun dump =
                env.runCommand(dir, "pktmon",
                               {"etl2txt", joinPath(dir, kEtlFileName), "-o",
                                std::string(kEtlTextFileName), "--hex"});
            if (!dump.ok()) {
                write(err, "Note: " + toolFailure("pktmon etl2txt failed", dump).text() + "\n");
            } else {
                write(err, "ETL text dump: " + joinPath(dir, kEtlTextFileName) +
                               " (search for 01-00-0c-cc-cc-cc to verify CDP). If CDP is in "
                               "ETL but not in pcapng, try: pktmon etl2pcap PktMon.etl -o "
                               "discovery.pcapng --component-id <id> for each id from 'pktmon "
                               "list'.\n");
            }
        }
    }

    // 8. Decoding.
    auto data = collectDiscoveryProtocolsFromPcapng(pcapPath, CollectOptions{o.raw});
    if (watch && interrupted()) {
        return endInterrupted(err, dir, removeDir, {});
    }
    if (!data) {
        write(err, "Failed to read discovery protocols from pcapng: " + data.error().text() + "\n");
        return 1;
    }

    // 9. Output.
    if (!o.json) {
        printDiscoveryData(*data, out);
    } else {
        auto json = marshalIndentJSON(*data);
        if (!json) {
            write(err, "Failed to marshal JSON: " + json.error().text() + "\n");
            return 1;
        }
        if (!o.out.empty()) {
            printDiscoveryData(*data, out);
            if (auto st = writeFile(o.out, *json); !st) {
                write(err, "Failed to write JSON file: " + st.error().text() + "\n");
                return 1;
            }
        } else {
            write(out, *json + "\n");
        }
    }

    // 10. The wait.
    if (o.wait) {
        waitForEnter(out, env.in);
    }

    // 11. The temporary folder goes; a kept folder stays.
    if (removeDir) {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::fflush(out);
    return 0;
}

}  // namespace

}  // namespace jackprobe
