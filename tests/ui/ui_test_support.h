#pragma once
// Helpers of the widget tests: a real logger writing JSON lines to a file in a scratch
// folder, for tests that check log records, and a wait for a shown window.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <QWindow>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "logging/logger.h"
#include "support/scoped_env.h"
#include "support/scratch_dir.h"

namespace kv::ui::testing {

class FileLogger {
  public:
    FileLogger() {
        // The logger reads its settings when it is made; the variables are put back
        // right after.
        const kv::testsupport::ScopedEnv output("LOG_OUTPUT", "file");
        const kv::testsupport::ScopedEnv format("LOG_FORMAT", "json");
        const kv::testsupport::ScopedEnv level("LOG_LEVEL", "info");
        const kv::testsupport::ScopedEnv file("LOG_FILE_PATH", scratch_.str("kelvora.log"));
        auto created = kv::logging::NewLoggerFromEnv("kelvora");
        logger_ = created.ok() ? *created : nullptr;
    }
    ~FileLogger() {
        if (logger_) {
            logger_->Sync();
        }
    }
    const std::shared_ptr<kv::logging::Logger>& logger() const { return logger_; }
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
    kv::testsupport::ScratchDir scratch_{"ui-log"};
    std::filesystem::path path_ = scratch_.path() / "kelvora.log";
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
