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
        auto sink = std::make_unique<MemorySink>(store_);
        logger_ = std::make_shared<kv::logging::Logger>(cfg, std::move(sink));
    }
    kv::logging::Logger& logger() { return *logger_; }
    std::shared_ptr<kv::logging::Logger> shared() { return logger_; }

    // Every record written so far, parsed, in the order written.
    std::vector<nlohmann::json> records() const {
        std::lock_guard lock(store_->mu);
        std::vector<nlohmann::json> parsed;
        for (const std::string& line : store_->lines) {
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
        std::lock_guard lock(store_->mu);
        std::vector<std::string> found;
        for (const std::string& line : store_->lines) {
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
    // The lines written; the sink shares them, so a logger that a background task still
    // holds after the capture is gone writes into them safely.
    struct Store {
        std::mutex mu;
        std::vector<std::string> lines;
    };

    class MemorySink final : public kv::logging::Sink {
      public:
        explicit MemorySink(std::shared_ptr<Store> store) : store_(std::move(store)) {}
        void write(std::string_view bytes) override {
            std::lock_guard lock(store_->mu);
            std::string_view text = bytes;
            if (!text.empty() && text.back() == '\n') {
                text.remove_suffix(1);
            }
            store_->lines.emplace_back(text);
        }
        void close() override {}

      private:
        std::shared_ptr<Store> store_;
    };

    std::shared_ptr<Store> store_ = std::make_shared<Store>();
    std::shared_ptr<kv::logging::Logger> logger_;
};

}  // namespace kv::testing
