#pragma once
// Panel services around a stand-in network for the widget tests, and the clean-up that
// lets every background task finish before the test's logger goes away.

#include <QList>
#include <QObject>
#include <QString>
#include <chrono>
#include <filesystem>
#include <memory>
#include <ostream>

#include "common/detached_tasks.h"
#include "fake_network.h"
#include "services/support_services.h"
#include "ui/diagnostics_panel.h"
#include "ui/main_window.h"

// QString and QStringList in GoogleTest's messages.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace kv::ui::testing {

using kv::services::testing::FakeAnswers;
using kv::services::testing::FakeNetwork;

// The number of threads of this process (Linux); -1 elsewhere.
inline int threadCount() {
    std::error_code ec;
    int n = 0;
    for (auto it = std::filesystem::directory_iterator("/proc/self/task", ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        ++n;
    }
    return ec ? -1 : n;
}

// Services measuring with `fake`. The start-up facts are the fake's answers, known at
// once, so that a slow fake does not hold up the panel's construction.
inline PanelServices fakeServices(
    const std::shared_ptr<FakeNetwork>& fake,
    std::chrono::milliseconds tick = std::chrono::milliseconds(3000)) {
    FakeAnswers answers;
    fake->change([&](const FakeAnswers& a) { answers = a; });
    PanelServices services;
    services.network = fake;
    services.startup = kv::services::StartupFacts::known(answers.identity, answers.gateway);
    services.tickInterval = tick;
    return services;
}

// The window's services around `fake`: the panel's as fakeServices gives them, the
// support card's report measuring with `fake` (with this computer's device facts and
// mail handler), and `inventories` for the configuration button (this computer's when
// empty; only a click loads them).
inline WindowServices fakeWindowServices(
    const std::shared_ptr<FakeNetwork>& fake,
    std::shared_ptr<kv::services::Inventories> inventories = nullptr,
    std::chrono::milliseconds tick = std::chrono::milliseconds(3000)) {
    WindowServices services;
    services.panel = fakeServices(fake, tick);
    services.support = kv::services::systemSupportServices(fake);
    services.inventories = inventories ? std::move(inventories) : kv::services::systemInventories();
    return services;
}

// Widgets of class T named `name` under `root`, in creation order. (The panel's own
// widget classes carry no meta-object, so qobject_cast cannot tell them apart.)
template <class T>
QList<T*> widgetsNamed(const QObject* root, const QString& name) {
    QList<T*> found;
    for (QObject* child : root->findChildren<QObject*>(name)) {
        if (auto* widget = dynamic_cast<T*>(child)) {
            found.append(widget);
        }
    }
    return found;
}

template <class T>
T* widgetNamed(const QObject* root, const QString& name) {
    const QList<T*> found = widgetsNamed<T>(root, name);
    return found.isEmpty() ? nullptr : found.first();
}

// Releases the fake's waits and waits for every background task; true when all ended.
inline bool finishBackgroundTasks(FakeNetwork& fake) {
    fake.release();
    return kv::waitForDetachedTasks(std::chrono::seconds(10));
}

}  // namespace kv::ui::testing
