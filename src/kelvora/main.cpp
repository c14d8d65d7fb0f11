// Entry of the desktop program: display check, configuration, logging settings, logger,
// main window.

#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/detached_tasks.h"
#include "config/config.h"
#include "config/config_check.h"
#include "kelvora/command_line.h"
#include "kelvora/config_report.h"
#include "kelvora/display.h"
#include "kelvora/logging_env.h"
#include "logging/logger.h"
#include "logging/stdlog.h"
#include "services/inventories.h"
#include "services/network_operations.h"
#include "services/startup_facts.h"
#include "services/support_services.h"
#include "ui/main_window.h"

namespace {

// The toolkit's own notes (missing runtime folders, platform plugin remarks) are not for
// the user; only its critical and fatal messages reach standard error.
QtMessageHandler toolkitDefaultHandler = nullptr;

void toolkitMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if ((type == QtCriticalMsg || type == QtFatalMsg) && toolkitDefaultHandler != nullptr) {
        toolkitDefaultHandler(type, context, message);
    }
}

// Measurements and configuration-window loads still running when the last window closes
// (a slow tool or inventory) neither hold up the exit nor run into the process's teardown:
// after a short wait they are left behind. The logger is synced before, so it writes
// nothing more.
int exitLeavingBackgroundTasks(int status) {
    if (!kv::waitForDetachedTasks(std::chrono::milliseconds(300))) {
        std::fflush(nullptr);
        std::_Exit(status);
    }
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv, argv + argc);
    if (const std::optional<std::string> text = kv::app::informationRequest(args)) {
        kv::app::writeToStartingConsole(*text);
        return 0;
    }
    if (const std::string problem = kv::app::noDisplayMessage(args); !problem.empty()) {
        kv::logging::standardLog(problem);
        return 1;
    }

    // The logging settings go into the environment while this is the only thread:
    // setenv beside a thread that reads the environment (a tool being started) is a race.
    auto [cfg, loaded] = kv::config::Load();
    const std::vector<kv::config::ConfigProblem> problems =
        loaded ? kv::config::checkValues(cfg) : std::vector<kv::config::ConfigProblem>{};
    kv::app::applyLoggingEnv(cfg.Logging);
    const kv::app::ConfigReport configReport =
        kv::app::configReport(kv::config::configPath(), loaded, problems,
                              kv::logging::configFromEnvironment("kelvora").RedactKeys);
    for (const std::string& line : configReport.standardError) {
        kv::logging::standardLog(line);
    }

    // This computer's services, wired to the window here and nowhere else. The diagnostics
    // panel's identity and gateway look-ups start now, while the logger and the toolkit
    // start and the other cards are built.
    kv::ui::WindowServices services;
    services.panel.network = kv::services::systemNetworkOperations();
    services.panel.startup = kv::services::StartupFacts::begin(services.panel.network);
    services.support = kv::services::systemSupportServices(services.panel.network);
    services.inventories = kv::services::systemInventories();

    auto created = kv::logging::NewLoggerFromEnv("kelvora");
    if (!created) {
        kv::logging::standardLog("failed to initialize logger: " + created.error().text());
        return exitLeavingBackgroundTasks(1);
    }
    std::shared_ptr<kv::logging::Logger> logger = *created;
    // A background task that fails ends alone and says so in the log; the handler keeps
    // the logger alive for a task that ends after the window.
    kv::setDetachedTaskFailureHandler([logger](std::string_view what) {
        logger->Error("background_task_failed", nullptr, {{"error", std::string(what)}});
    });
    struct SyncOnExit {
        kv::logging::Logger& logger;
        ~SyncOnExit() { logger.Sync(); }
    } syncOnExit{*logger};

    // The support desk reads the log file, not the terminal.
    for (const kv::logging::Fields& record : configReport.records) {
        logger->Warn("config_error", record);
    }

    if (std::string path = logger->ActualLogPath(); !path.empty()) {
        kv::logging::standardLog("Logging to: " + path);
    }

    toolkitDefaultHandler = qInstallMessageHandler(toolkitMessages);
    QApplication app(argc, argv);
    kv::ui::Run(app, cfg, logger, services, kv::config::configState(loaded, problems));
    logger->Sync();
    return exitLeavingBackgroundTasks(0);
}
