#pragma once
// The structured logger of the desktop program: one record per event, written as one
// line of text or JSON to a log file or standard output. Any thread may log.

#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "common/error.h"
#include "logging/config.h"
#include "logging/level.h"
#include "logging/record.h"
#include "logging/sink.h"
#include "logging/timestamp.h"
#include "logging/value.h"

namespace kv::logging {

class Logger {
  public:
    // Writes to `sink` (owned) with the settings of `cfg`; `clock` gives the time of
    // each record (the system clock when empty).
    Logger(Config cfg, std::unique_ptr<Sink> sink, Clock clock = {});
    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;

    // A record at LevelInfo. An empty requestID gets a fresh identifier.
    void Info(std::string_view event, Fields fields = {}, std::string_view requestID = {});

    // A record at LevelWarn: a failure the program recovers from (a configuration file
    // that did not load). The fields say what and why.
    void Warn(std::string_view event, Fields fields = {}, std::string_view requestID = {});

    // A record at LevelError. With `err`, the fields get "error" (its text) and, when
    // stack traces are on, "stacktrace". The fields are taken by value: the caller's
    // map is left as it was.
    void Error(std::string_view event, const kv::Error* err, Fields fields = {},
               std::string_view requestID = {});

    // Closes the sink once; later records are dropped. A second call does nothing.
    void Sync();

    // The file actually opened; empty when records go to standard output.
    std::string ActualLogPath() const { return cfg_.ActualFilePath; }
    const Config& config() const { return cfg_; }

  private:
    void log(Level level, std::string_view requestID, std::string_view event, Fields fields);

    Config cfg_;
    std::unique_ptr<Sink> w_;
    std::mutex mu_;
    bool closed_ = false;
    Clock clock_;
};

// Reads the LOG_* variables, opens the sink (file with fallbacks, or standard output)
// and returns the logger. Every failure falls back; no error is returned in practice.
kv::Result<std::shared_ptr<Logger>> NewLoggerFromEnv(std::string service);

}  // namespace kv::logging
