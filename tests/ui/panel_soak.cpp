// Runs the main window against a stand-in network for a while and reports the process's
// memory and threads: for soak runs (the 10 s stand-in for ten minutes), CPU measurements
// and screenshots without any network.
//
//   panel_soak [--network answering|failing|slow|mixed|varied] [--lang en|cs] [--seconds N]
//              [--report-every N] [--width W --height H]
//              [--ticket mailto:ADDRESS [--press-ticket yes]] [--tab N] [--shot FILE]
//
// --ticket gives the support card a ticket button (its e-mail goes to the system's mail
// handler, found on the search path); --press-ticket presses it once the window is shown;
// --tab presses Tab N times once the window is shown (to look at the focus mark);
// --shot saves the window as an image just before it closes. KELVORA_THEME chooses the
// colour scheme as for the program.
//
// "mixed" answers Google in 20 ms, Cloudflare in 80 ms, Microsoft in 200 ms and the
// gateway in 1 ms, for a domain-joined user with one test host that does not resolve.
// "varied" starts as "mixed" and changes every second: the times wander around those,
// Cloudflare stops answering for 15 s of every 75 s and the gateway for 3 s of every 40 s,
// so that the ping rows' history has something to show.
//
// Every report line gives the process's CPU time so far and its share of one core since
// the line before.
#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <random>
#include <string>

#include "common/detached_tasks.h"
#include "fake_network.h"
#include "logging/logger.h"
#include "ui/main_window.h"
#include "ui/window_theme.h"

namespace {

using namespace std::chrono_literals;
using kv::services::testing::FakeAnswers;
using kv::services::testing::FakeNetwork;

// A value of /proc/self/status ("VmRSS", "Threads"); -1 when unreadable.
long statusValue(const std::string& key) {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(key + ":", 0) == 0) {
            return std::strtol(line.c_str() + key.size() + 1, nullptr, 10);
        }
    }
    return -1;
}

std::shared_ptr<FakeNetwork> makeNetwork(const std::string& kind) {
    if (kind == "failing") {
        return FakeNetwork::failing();
    }
    if (kind == "slow") {
        return FakeNetwork::slow();
    }
    auto fake = FakeNetwork::answering();
    if (kind == "mixed") {
        fake->change([](FakeAnswers& a) {
            a.identity = {"CORP\\alice.novakova", true, "corp.example.com", false};
            a.pingTimes = {{"8.8.8.8", 20ms},
                           {"1.1.1.1", 80ms},
                           {"www.microsoft.com", 200ms},
                           {"10.20.0.1", 1ms},
                           {"10.20.0.10", 12ms}};
            a.dnsServers = {{"10.20.0.53", false}, {"10.20.0.54", false}};
            a.unresolvedHosts = {"intranet.example.com"};
        });
    }
    return fake;
}

// One step of the "varied" network, `second` seconds after the start.
void varyNetwork(FakeNetwork& fake, long second, std::mt19937& random) {
    auto around = [&random](int ms, int spread) {
        std::uniform_int_distribution<int> offset(-spread, spread);
        return std::chrono::milliseconds(std::max(1, ms + offset(random)));
    };
    const bool cloudflareSilent = second % 75 >= 60;
    const bool gatewaySilent = second % 40 >= 37;
    const auto google = around(20, 8), cloudflare = around(80, 30), microsoft = around(200, 60),
               gateway = around(2, 1);
    fake.change([&](FakeAnswers& a) {
        a.pingTimes["8.8.8.8"] = google;
        a.pingTimes["1.1.1.1"] = cloudflare;
        a.pingTimes["www.microsoft.com"] = microsoft;
        a.pingTimes["10.20.0.1"] = gateway;
        a.silentHosts.clear();
        if (cloudflareSilent) {
            a.silentHosts.insert("1.1.1.1");
        }
        if (gatewaySilent) {
            a.silentHosts.insert("10.20.0.1");
        }
    });
}

}  // namespace

int main(int argc, char** argv) {
    std::string network = "answering", lang = "en", ticket, shot;
    bool pressTicket = false;
    int seconds = 60, reportEvery = 60, width = 0, height = 0, tabs = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i], value = argv[i + 1];
        if (name == "--network") {
            network = value;
        } else if (name == "--lang") {
            lang = value;
        } else if (name == "--seconds") {
            seconds = std::stoi(value);
        } else if (name == "--report-every") {
            reportEvery = std::stoi(value);
        } else if (name == "--width") {
            width = std::stoi(value);
        } else if (name == "--height") {
            height = std::stoi(value);
        } else if (name == "--ticket") {
            ticket = value;
        } else if (name == "--press-ticket") {
            pressTicket = value == "yes";
        } else if (name == "--tab") {
            tabs = std::stoi(value);
        } else if (name == "--shot") {
            shot = value;
        }
    }

    QApplication app(argc, argv);
    kv::ui::applyColorScheme(app, kv::ui::startupColorScheme());
    kv::logging::Config cfg;
    cfg.Level = kv::logging::LevelError;  // measurement runs write no log
    struct NoSink final : kv::logging::Sink {
        void write(std::string_view) override {}
        void close() override {}
    };
    auto logger = std::make_shared<kv::logging::Logger>(cfg, std::make_unique<NoSink>());

    auto fake = makeNetwork(network == "varied" ? "mixed" : network);
    FakeAnswers answers;
    fake->change([&](const FakeAnswers& a) { answers = a; });
    kv::ui::WindowServices services;
    services.panel.network = fake;
    services.panel.startup = kv::services::StartupFacts::known(answers.identity, answers.gateway);
    services.support = kv::services::systemSupportServices(fake);
    services.inventories = kv::services::systemInventories();

    kv::config::AppConfig appConfig;
    appConfig.Language = lang;
    appConfig.DNS.TestHosts = {"example.com", "intranet.example.com"};
    if (!ticket.empty()) {
        appConfig.Support.ProviderName = "Example IT Services";
        appConfig.Support.Phones = {"+420 555 010 200"};
        appConfig.Support.TicketURL = ticket;
    }
    std::unique_ptr<QWidget> window = kv::ui::buildMainWindow(appConfig, logger, services);
    if (width > 0 && height > 0) {
        window->resize(width, height);  // the window's minimum size still applies
    }
    window->show();

    const auto started = std::chrono::steady_clock::now();
    auto lastWall = started;
    std::clock_t lastCpu = std::clock();
    auto report = [&] {
        const auto now = std::chrono::steady_clock::now();
        const std::clock_t cpu = std::clock();
        const auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(now - started);
        const double wall = std::chrono::duration<double>(now - lastWall).count();
        const double cpuSeconds = static_cast<double>(cpu - lastCpu) / CLOCKS_PER_SEC;
        std::printf("t=%llds rss_kb=%ld threads=%ld calls_in_progress=%d cpu_s=%.2f cpu_pct=%.2f\n",
                    static_cast<long long>(elapsed.count()), statusValue("VmRSS"),
                    statusValue("Threads"), fake->inCall(),
                    static_cast<double>(cpu) / CLOCKS_PER_SEC,
                    wall > 0 ? 100.0 * cpuSeconds / wall : 0.0);
        std::fflush(stdout);
        lastWall = now;
        lastCpu = cpu;
    };
    QTimer variation;
    if (network == "varied") {
        std::mt19937 random(24);
        QObject::connect(&variation, &QTimer::timeout, [&, random]() mutable {
            const auto second = std::chrono::duration_cast<std::chrono::seconds>(
                std::chrono::steady_clock::now() - started);
            varyNetwork(*fake, static_cast<long>(second.count()), random);
        });
        variation.start(1000);
    }
    QTimer reporter;
    QObject::connect(&reporter, &QTimer::timeout, report);
    reporter.start(reportEvery * 1000);
    if (pressTicket) {
        QTimer::singleShot(500, window.get(), [&window] {
            if (auto* button = window->findChild<QPushButton*>("ticketButton")) {
                button->click();
            }
        });
    }
    if (tabs > 0) {
        QTimer::singleShot(500, window.get(), [&window, tabs] {
            window->activateWindow();
            for (int i = 0; i < tabs; ++i) {
                QWidget* focus = QApplication::focusWidget();
                QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
                QCoreApplication::sendEvent(focus != nullptr ? focus : window.get(), &tab);
            }
        });
    }
    QTimer::singleShot(seconds * 1000, window.get(), [&window, &shot] {
        if (!shot.empty() && !window->grab().save(QString::fromStdString(shot))) {
            std::fprintf(stderr, "could not save %s\n", shot.c_str());
        }
        window->close();
    });
    report();
    app.exec();
    report();
    window.reset();
    fake->release();
    return kv::waitForDetachedTasks(10s) ? 0 : 1;
}
