#pragma once
// Helpers of the widget tests: a real logger writing JSON lines to a temporary file, for
// tests that check log records, and a wait for a shown window.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <QWindow>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "common/environment.h"
#include "logging/logger.h"

namespace kv::ui::testing {

class FileLogger {
  public:
    FileLogger() {
        static int counter = 0;
        path_ = std::filesystem::temp_directory_path() /
                ("kelvora-ui-test-" + std::to_string(QCoreApplication::applicationPid()) + "-" +
                 std::to_string(counter++) + ".log");
        std::filesystem::remove(path_);
        kv::setEnv("LOG_OUTPUT", "file");
        kv::setEnv("LOG_FORMAT", "json");
        kv::setEnv("LOG_LEVEL", "info");
        kv::setEnv("LOG_FILE_PATH", path_.string());
        auto created = kv::logging::NewLoggerFromEnv("kelvora");
        logger_ = created.ok() ? *created : nullptr;
    }
    ~FileLogger() {
        if (logger_) {
            logger_->Sync();
        }
        std::filesystem::remove(path_);
    }
    kv::logging::Logger& logger() { return *logger_; }
    bool ok() const { return logger_ != nullptr; }

    // Lines written so far whose event is `event`. Every record reaches the file in one
    // unbuffered write, so the file can be read while the logger stays open.
    std::vector<std::string> linesWithEvent(const std::string& event) {
        std::ifstream in(path_);
        std::vector<std::string> found;
        for (std::string line; std::getline(in, line);) {
            if (line.find("\"event\":\"" + event + "\"") != std::string::npos) {
                found.push_back(line);
            }
        }
        return found;
    }

  private:
    std::filesystem::path path_;
    std::shared_ptr<kv::logging::Logger> logger_;
};

// Processes events until `widget`'s window is on screen; false after `timeoutMs`.
inline bool waitForExposed(QWidget& widget, int timeoutMs = 5000) {
    QElapsedTimer clock;
    clock.start();
    while (widget.windowHandle() == nullptr || !widget.windowHandle()->isExposed()) {
        if (clock.elapsed() > timeoutMs) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

}  // namespace kv::ui::testing
