// Opens the configuration window from the main window's button, as a tap does, and
// measures: the time from the tap until the window is shown (and whether its inventories
// had returned by then), until the sections replace the loading text, and the longest
// pause of the UI thread while the inventories load (a 5 ms timer that should keep
// ticking). Uses this machine's inventories, each made slower by --extra-ms when asked.
//
//   hwconfig_window_open [--rounds N] [--extra-ms N] [--stay-open]
//
// --stay-open: after the figures, opens one more configuration window and keeps running
// until the process is stopped, for a look at (or screenshots of) this machine's cards.
//
// The main window holds the diagnostics panel, which probes the network: run this only
// inside the network lab or a private network namespace (unshare -n).

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "common/detached_tasks.h"
#include "fake_network.h"
#include "hwconfig/inventory_load.h"
#include "logging/logger.h"
#include "services/background_tasks.h"
#include "services/inventories.h"
#include "ui/main_window.h"

namespace {

class DropSink final : public kv::logging::Sink {
  public:
    void write(std::string_view) override {}
    void close() override {}
};

// This machine's inventories, each call `extra` slower.
class SlowedInventories final : public kv::services::Inventories {
  public:
    explicit SlowedInventories(std::chrono::milliseconds extra)
        : real_(kv::services::systemInventories()), extra_(extra) {}
    kv::Result<kv::sysinfo::CPUInfo> cpu() override { return pause(), real_->cpu(); }
    kv::Result<kv::sysinfo::MemoryInfo> memory() override { return pause(), real_->memory(); }
    kv::Result<kv::sysinfo::StorageInfo> storage() override { return pause(), real_->storage(); }
    kv::Result<std::vector<kv::netdiag::AdapterDetail>> adapters() override {
        return pause(), real_->adapters();
    }

  private:
    void pause() const { std::this_thread::sleep_for(extra_); }
    std::shared_ptr<kv::services::Inventories> real_;
    std::chrono::milliseconds extra_;
};

QWidget* configurationWindow() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == "hwconfigWindow" && w->isVisible()) {
            return w;
        }
    }
    return nullptr;
}

double ms(qint64 ns) {
    return static_cast<double>(ns) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 10;
    int extraMs = 0;
    bool stayOpen = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--stay-open") == 0) {
            stayOpen = true;
            continue;
        }
        if (i + 1 >= argc) {
            break;
        }
        if (std::strcmp(argv[i], "--rounds") == 0) {
            rounds = std::max(1, std::atoi(argv[++i]));
        } else if (std::strcmp(argv[i], "--extra-ms") == 0) {
            extraMs = std::max(0, std::atoi(argv[++i]));
        }
    }
    QApplication app(argc, argv);
    auto logger =
        std::make_shared<kv::logging::Logger>(kv::logging::Config{}, std::make_unique<DropSink>());
    auto inventories = std::make_shared<SlowedInventories>(std::chrono::milliseconds(extraMs));

    {
        QElapsedTimer t;
        t.start();
        static_cast<void>(kv::hwconfig::loadInventories(*inventories, *logger));
        std::printf("one load of the four inventories on its own: %.1f ms\n", ms(t.nsecsElapsed()));
    }

    // The diagnostics card beside the button measures a stand-in network where everything
    // fails at once: nothing leaves the machine, and the card adds no waiting of its own.
    auto network = kv::services::testing::FakeNetwork::failing();
    kv::ui::WindowServices services;
    services.panel.network = network;
    services.panel.startup =
        kv::services::StartupFacts::known(kv::sysinfo::IdentityInfo{}, network->DefaultGatewayIP());
    services.support = kv::services::systemSupportServices(network);
    services.inventories = inventories;
    auto mainWindow = kv::ui::buildMainWindow(kv::config::AppConfig{}, logger, services);
    mainWindow->show();
    while (!mainWindow->windowHandle() || !mainWindow->windowHandle()->isExposed()) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    auto* button = mainWindow->findChild<QPushButton*>("hwconfigButton");

    // The same display's own delay: an empty window of the same size, shown and exposed.
    std::vector<double> bare;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer clock;
        clock.start();
        QWidget empty;
        empty.resize(800, 700);
        empty.show();
        while (!empty.windowHandle() || !empty.windowHandle()->isExposed()) {
            QApplication::processEvents(QEventLoop::AllEvents, 1);
        }
        bare.push_back(ms(clock.nsecsElapsed()));
    }

    std::vector<double> built, shown, loaded, pauses;
    int shownBeforeLoad = 0;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer clock;
        qint64 lastTick = 0;
        qint64 longestPause = 0;
        QTimer ticker;
        ticker.setInterval(5);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            longestPause = std::max(longestPause, now - lastTick);
            lastTick = now;
        });

        clock.start();
        button->click();  // the tap: runs the handler on the UI thread, as a click does
        built.push_back(ms(clock.nsecsElapsed()));
        QWidget* window = nullptr;
        while (window == nullptr || !window->windowHandle() ||
               !window->windowHandle()->isExposed()) {
            QApplication::processEvents(QEventLoop::AllEvents, 1);
            window = configurationWindow();
        }
        shown.push_back(ms(clock.nsecsElapsed()));
        shownBeforeLoad += window->findChild<QLabel*>("loadingLabel") != nullptr ? 1 : 0;

        lastTick = clock.nsecsElapsed();
        ticker.start();
        while (window->findChild<QLabel*>("loadingLabel") != nullptr) {
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        }
        loaded.push_back(ms(clock.nsecsElapsed()));
        ticker.stop();
        pauses.push_back(ms(longestPause));
        window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    auto report = [](const char* what, std::vector<double> v) {
        std::sort(v.begin(), v.end());
        std::printf("%-44s median %7.1f ms, max %7.1f ms\n", what, v[v.size() / 2], v.back());
    };
    std::printf("%d rounds, each inventory call slowed by %d ms\n", rounds, extraMs);
    report("empty window of that size: show -> exposed:", bare);
    report("tap -> window built, show() called:", built);
    report("tap -> window shown (exposed):", shown);
    report("tap -> sections in place:", loaded);
    report("longest UI pause while loading (5 ms timer):", pauses);
    std::printf("window shown while the load was still running: %d of %d\n", shownBeforeLoad,
                rounds);
    std::fflush(stdout);
    int status = 0;
    if (stayOpen) {
        button->click();
        status = QApplication::exec();
    }
    mainWindow.reset();
    kv::waitForDetachedTasks(std::chrono::seconds(30));
    return status;
}
