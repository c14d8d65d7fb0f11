/*
 * Picks where log lines go by trying the configured or default file, then a per-user file, then
 * standard output. The outcome is written back into cfg, so its fields describe the sink only
 * after the call.
 */
#include "logging/sink_choice.h"

#include "common/text.h"
#include "logging/log_file.h"
#include "logging/paths.h"

namespace kv::logging {

std::unique_ptr<Sink> openSink(Config& cfg, const StandardLogFunc& stdlog) {
    // Cleared first, so that a cfg used before does not keep an old path when standard output is
    // chosen.
    cfg.ActualFilePath.clear();
    if (kv::asciiLower(cfg.Output) != "file") {
        return std::make_unique<StdoutSink>();
    }
    const std::string primary = cfg.FilePath.empty() ? defaultLogFilePath() : cfg.FilePath;
    kv::Result<std::unique_ptr<Sink>> opened = tryOpenLogFile(primary);
    if (opened.ok()) {
        cfg.ActualFilePath = primary;
        return std::move(opened).value();
    }
    // Only the file name is carried over, so a configured folder has no influence on the fallback
    // folder.
    const std::string fallback = userProfileLogFilePath(baseName(primary, nativePathStyle()));
    kv::Result<std::unique_ptr<Sink>> second = tryOpenLogFile(fallback);
    if (second.ok()) {
        cfg.ActualFilePath = fallback;
        if (stdlog) {
            stdlog("INFO: primary log path " + kv::quote(primary) +
                   " not writable, using fallback: " + fallback);
        }
        return std::move(second).value();
    }
    if (stdlog) {
        stdlog("WARNING: unable to open log file at " + kv::quote(primary) + " or fallback " +
               kv::quote(fallback) + ": " + second.error().text() +
               " \xE2\x80\x94 falling back to stdout");
    }
    cfg.Output = "stdout";
    return std::make_unique<StdoutSink>();
}

}  // namespace kv::logging
