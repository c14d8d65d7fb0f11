/*
 * Builds a record for each event and writes it to the sink as one line. Info, Warn and Error all
 * go through log, which filters by level, merges the fields, redacts and formats before it takes
 * the mutex guarding the sink and the closed flag. Slow formatting thus blocks no other thread,
 * but a custom clock must bear concurrent calls. Sync sets the flag for good.
 */
#include "logging/logger.h"

#include <utility>

#include "logging/request_id.h"
#include "logging/sink_choice.h"
#include "logging/stack_trace.h"
#include "logging/stdlog.h"

namespace kv::logging {

Logger::Logger(Config cfg, std::unique_ptr<Sink> sink, Clock clock)
    : cfg_(std::move(cfg)), w_(std::move(sink)), clock_(clock ? std::move(clock) : systemNow) {}

void Logger::Info(std::string_view event, Fields fields, std::string_view requestID) {
    log(LevelInfo, requestID, event, std::move(fields));
}

void Logger::Warn(std::string_view event, Fields fields, std::string_view requestID) {
    log(LevelWarn, requestID, event, std::move(fields));
}

void Logger::Error(std::string_view event, const kv::Error* err, Fields fields,
                   std::string_view requestID) {
    if (err != nullptr) {
        fields["error"] = err->text();
        if (cfg_.IncludeStacktrace) {
            fields["stacktrace"] = currentStackTrace();
        }
    }
    log(LevelError, requestID, event, std::move(fields));
}

void Logger::log(Level level, std::string_view requestID, std::string_view event, Fields fields) {
    // With Level at LevelInfo (2), a debug record (3) is dropped because 2 < 3, while a warning
    // (1) passes.
    if (cfg_.Level < level) {
        return;
    }
    Record record;
    record["timestamp"] = formatTimestamp(clock_());
    record["level"] = levelString(level);
    record["service"] = cfg_.Service;
    record["request_id"] = requestID.empty() ? newRequestID() : std::string(requestID);
    record["event"] = std::string(event);
    for (auto& [name, value] : fields) {
        // A caller's field named like a standard one, such as "service", replaces the value set
        // above.
        record.insert_or_assign(name, std::move(value));
    }
    // Must follow the merge, so that the caller's fields are covered, and precede the formatting.
    redact(record, cfg_.RedactKeys);
    std::string line = formatLine(record, cfg_.Format);
    line += '\n';

    std::lock_guard<std::mutex> lock(mu_);
    if (closed_ || !w_) {
        return;
    }
    w_->write(line);
}

void Logger::Sync() {
    std::lock_guard<std::mutex> lock(mu_);
    if (closed_) {
        return;
    }
    closed_ = true;
    if (w_) {
        w_->close();
    }
}

kv::Result<std::shared_ptr<Logger>> NewLoggerFromEnv(std::string service) {
    Config cfg = configFromEnvironment(std::move(service));
    // Has to run before cfg is moved into the logger on the next line.
    std::unique_ptr<Sink> sink = openSink(cfg, standardLog);
    return std::make_shared<Logger>(std::move(cfg), std::move(sink));
}

}  // namespace kv::logging
