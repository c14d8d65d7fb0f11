#pragma once
// A logger writing JSON lines into memory, for tests that read the records the panel or
// the configuration window writes. Safe to log into from several threads.

#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "logging/logger.h"

namespace kv::testing {

class LogCapture {
  public:
    LogCapture() {
        kv::logging::Config cfg;
        cfg.Format = "json";
        cfg.Service = "kelvora";
        auto sink = std::make_unique<MemorySink>(*this);
        logger_ = std::make_shared<kv::logging::Logger>(cfg, std::move(sink));
    }
    kv::logging::Logger& logger() { return *logger_; }
    std::shared_ptr<kv::logging::Logger> shared() { return logger_; }

    // Every record written so far, parsed, in the order written.
    std::vector<nlohmann::json> records() const {
        std::lock_guard lock(mu_);
        std::vector<nlohmann::json> parsed;
        for (const std::string& line : lines_) {
            parsed.push_back(nlohmann::json::parse(line));
        }
        return parsed;
    }
    // The event names of those records.
    std::vector<std::string> events() const {
        std::vector<std::string> names;
        for (const nlohmann::json& r : records()) {
            names.push_back(r.at("event").get<std::string>());
        }
        return names;
    }
    // Lines of records whose event is `event`, in the order written.
    std::vector<std::string> lines(const std::string& event) const {
        std::lock_guard lock(mu_);
        std::vector<std::string> found;
        for (const std::string& line : lines_) {
            if (line.find("\"event\":\"" + event + "\"") != std::string::npos) {
                found.push_back(line);
            }
        }
        return found;
    }
    // The records of `event`, parsed.
    std::vector<nlohmann::json> records(const std::string& event) const {
        std::vector<nlohmann::json> parsed;
        for (const std::string& line : lines(event)) {
            parsed.push_back(nlohmann::json::parse(line));
        }
        return parsed;
    }

  private:
    class MemorySink final : public kv::logging::Sink {
      public:
        explicit MemorySink(LogCapture& owner) : owner_(owner) {}
        void write(std::string_view bytes) override {
            std::lock_guard lock(owner_.mu_);
            std::string_view text = bytes;
            if (!text.empty() && text.back() == '\n') {
                text.remove_suffix(1);
            }
            owner_.lines_.emplace_back(text);
        }
        void close() override {}

      private:
        LogCapture& owner_;
    };

    mutable std::mutex mu_;
    std::vector<std::string> lines_;
    std::shared_ptr<kv::logging::Logger> logger_;
};

}  // namespace kv::testing
