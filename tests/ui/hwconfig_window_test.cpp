/*
 * Drives the hardware configuration window through its life: loading text, four sections, error
 * texts, refresh, copy buttons, Czech texts, and closing while a load is pending. The tests act on
 * the UI thread, while loads run as detached tasks that ask a shared fake inventory, which can be
 * held and released to freeze a load midway. Results appear only once the Qt event loop runs, so
 * the tests spin it with the QTRY macros before looking at labels found by object name. The
 * captured log shows which inventories a load went through and in what order. Teardown releases
 * held loads before waiting for them.
 */
#include "ui/hwconfig_window.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <map>

#include <gtest/gtest.h>

#include "common/detached_tasks.h"
#include "fake_inventories.h"
#include "panel_test_support.h"
#include "support/log_capture.h"
#include "ui/hwconfig_cards.h"
#include "ui/icon_resource.h"
#include "ui/main_window.h"

namespace kv::ui {
namespace {

using kv::services::testing::FakeInventories;
using kv::services::testing::InventoryAnswers;
using kv::services::testing::sampleAnswers;
using kv::testing::LogCapture;
using namespace std::chrono_literals;
using testing::threadCount;

// Searches the whole widget tree below the root and keeps the order findChildren returns, so
// comparing with a full list also checks order, count and the absence of extra labels.
QStringList labelTexts(const QWidget* root, const QString& name) {
    QStringList texts;
    for (const QLabel* label : root->findChildren<QLabel*>(name)) {
        texts << label->text();
    }
    return texts;
}

// The label's existence is the signal, not its visibility: a label that was merely hidden would
// still count as loading.
bool loading(const QWidget* window) {
    return window->findChild<QLabel*>("loadingLabel") != nullptr;
}

// Lets every load finish and waits for the threads; the test's logger outlives them.
class HwConfigWindowTest : public ::testing::Test {
  protected:
    // The release must come first: a load that a test left held would never finish, and the wait
    // below would run into its ten seconds.
    void TearDown() override {
        fake->release();
        EXPECT_TRUE(kv::waitForDetachedTasks(10s));
        for (QWidget* w : QApplication::topLevelWidgets()) {
            w->close();
        }
        // No event loop runs during teardown, so deletions scheduled by closing are carried out
        // here by hand, before the next test looks at the top-level widgets.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(testing::finishBackgroundTasks(*network));
    }

    // The caller does not own the returned window: closing it schedules its deletion, so the
    // pointer must not be used once deferred deletions have been processed.
    QWidget* open(const std::string& lang = "en") {
        return showHardwareConfigWindow(lang, log.shared(), fake);
    }

    // The test keeps a share of the same object the window reads from, so hold, release and
    // setAnswers affect loads of windows that are already open.
    std::shared_ptr<FakeInventories> fake = std::make_shared<FakeInventories>();
    // The main window's diagnostics card measures a network where everything fails at once.
    std::shared_ptr<testing::FakeNetwork> network = testing::FakeNetwork::failing();
    LogCapture log;
};

TEST_F(HwConfigWindowTest, ShownAtOnceWithTheLoadingTextThenTheFourSections) {
    // Holding before opening freezes the first load, so the loading state can be checked without
    // racing against the answers.
    fake->hold();
    QWidget* window = open();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), "Hardware & Network Configuration");
    EXPECT_EQ(window->size(), QSize(kHwConfigWidth, kHwConfigHeight));
    // QIcon has no equality operator; equal cache keys mean that both icons are copies of the same
    // one.
    EXPECT_EQ(window->windowIcon().cacheKey(), AppIcon().cacheKey());
    EXPECT_EQ(labelTexts(window, "loadingLabel"), QStringList{"Loading hardware information…"});
    auto* refresh = window->findChild<QPushButton*>("refreshButton");
    ASSERT_NE(refresh, nullptr);
    EXPECT_EQ(refresh->text(), "Refresh");
    EXPECT_FALSE(refresh->icon().isNull());
    EXPECT_TRUE(refresh->isEnabled()) << "usable during the first load";
    // Once the load thread is known to wait inside the fake, the log check that follows proves
    // that nothing is logged for an inventory before its answer arrives.
    ASSERT_TRUE(fake->waitUntilWaiting(1));
    EXPECT_EQ(log.events(), std::vector<std::string>{"hwconfig_window_opened"});

    fake->release();
    // The macro keeps processing events while it polls, which lets the load's result reach the
    // window.
    QTRY_VERIFY_WITH_TIMEOUT(!loading(window), 10000);
    EXPECT_EQ(labelTexts(window, "sectionTitle"),
              (QStringList{"Processor (CPU)", "Memory (RAM)", "Storage", "Network Adapters"}));
    EXPECT_EQ(
        labelTexts(window, "cardTitle"),
        (QStringList{"12th Gen Intel(R) Core(TM) i5-1245U", "16 GB", "Disk 0 — 476.9 GB (SSD)",
                     "Ethernet (Intel(R) Ethernet Connection (16) I219-LM)",
                     "Wi-Fi (Intel(R) Wi-Fi 6E AX211 160MHz)"}));
    EXPECT_TRUE(labelTexts(window, "sectionMessage").isEmpty());
    // Separators stand only between sections, so four sections give three.
    EXPECT_EQ(window->findChildren<QFrame*>("sectionSeparator").size(), 3);
    EXPECT_EQ(labelTexts(window, "cardSubtitle"), QStringList{"2 / 2 slots"});
    // The log follows the order in which the inventories are recorded, with adapters before
    // storage, while the window shows storage before adapters.
    EXPECT_EQ(log.events(),
              (std::vector<std::string>{"hwconfig_window_opened", "cpu_info", "memory_info",
                                        "hwconfig_adapters", "storage_info"}));
}

TEST_F(HwConfigWindowTest, ErrorLabelsPerSectionAndEmptyLists) {
    const struct {
        const char* name;
        void (*change)(InventoryAnswers&);
        QStringList messages;
        // Expected cards in the whole window. The sample answers give five (processor, memory, one
        // disk, two adapters); emptying disks and adapters takes away three and leaves 2.
        int cards;
    } cases[] = {
        {"every inventory fails",
         [](InventoryAnswers& a) {
             a.cpu = Error("WMI Win32_Processor query failed: denied");
             a.memory = Error("WMI Win32_PhysicalMemory query failed: denied");
             a.storage = Error("Win32_DiskDrive: denied");
             a.adapters = Error("GetAdaptersAddresses: denied");
         },
         {"Error reading CPU info: WMI Win32_Processor query failed: denied",
          "Error reading memory info: WMI Win32_PhysicalMemory query failed: denied",
          "Error reading storage info: Win32_DiskDrive: denied",
          "Error loading adapters: GetAdaptersAddresses: denied"},
         0},
        {"no disks, no adapters",
         [](InventoryAnswers& a) {
             // An empty but successful answer, unlike an Error, must lead to the "none found" text
             // instead of an error text.
             a.storage = kv::sysinfo::StorageInfo{};
             a.adapters = std::vector<kv::netdiag::AdapterDetail>{};
         },
         {"No disks found.", "No network adapters found."},
         2},
    };
    for (const auto& c : cases) {
        // Starting from fresh sample answers keeps one case's changes out of the next.
        InventoryAnswers answers = sampleAnswers();
        c.change(answers);
        fake->setAnswers(answers);
        QWidget* window = open();
        QTRY_VERIFY_WITH_TIMEOUT(!loading(window), 10000);
        EXPECT_EQ(labelTexts(window, "sectionMessage"), c.messages) << c.name;
        EXPECT_EQ(window->findChildren<QWidget*>("card").size(), c.cards) << c.name;
        // The headings stay even when a section has only a message to show.
        EXPECT_EQ(labelTexts(window, "sectionTitle").size(), 4) << c.name;
        window->close();
    }
}

TEST_F(HwConfigWindowTest, RefreshIsDisabledUntilTheNewSectionsAreShown) {
    QWidget* window = open();
    QTRY_VERIFY_WITH_TIMEOUT(!loading(window), 10000);
    auto* refresh = window->findChild<QPushButton*>("refreshButton");

    // When the button comes back, the new sections must already be there.
    struct EnabledWatch : QObject {
        QWidget* window = nullptr;
        int enabledWhileLoading = 0;
        int enabledChanges = 0;
        // Counts only changes that end in the enabled state, so the disabling at the click is
        // ignored. It samples the loading label at that very moment, which polling from the test
        // could miss, and returns false so the button still gets the event.
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::EnabledChange &&
                static_cast<QWidget*>(watched)->isEnabled()) {
                ++enabledChanges;
                enabledWhileLoading += loading(window) ? 1 : 0;
            }
            return false;
        }
    } watch;
    watch.window = window;
    refresh->installEventFilter(&watch);

    fake->hold();
    InventoryAnswers answers = sampleAnswers();
    answers.cpu->Name = "Refreshed CPU";
    fake->setAnswers(answers);
    QTest::mouseClick(refresh, Qt::LeftButton);
    // The simulated click is delivered synchronously, so the button's handler has already run and
    // no waiting is needed here.
    EXPECT_FALSE(refresh->isEnabled());
    EXPECT_TRUE(loading(window));
    EXPECT_TRUE(labelTexts(window, "sectionTitle").isEmpty()) << "the old sections are gone";
    ASSERT_TRUE(fake->waitUntilWaiting(1));
    // Gives the event loop time in which a button enabled too early would show up, while the load
    // is still held.
    QTest::qWait(50);
    EXPECT_FALSE(refresh->isEnabled());

    fake->release();
    QTRY_VERIFY_WITH_TIMEOUT(refresh->isEnabled(), 10000);
    EXPECT_EQ(watch.enabledChanges, 1);
    EXPECT_EQ(watch.enabledWhileLoading, 0);
    EXPECT_TRUE(labelTexts(window, "cardTitle").contains("Refreshed CPU"));
    refresh->removeEventFilter(&watch);

    // One open and one refresh: one "hwconfig_window_opened" and eight inventory entries.
    EXPECT_EQ(log.events(),
              (std::vector<std::string>{"hwconfig_window_opened", "cpu_info", "memory_info",
                                        "hwconfig_adapters", "storage_info", "cpu_info",
                                        "memory_info", "hwconfig_adapters", "storage_info"}));
}

TEST_F(HwConfigWindowTest, RefreshDuringTheFirstLoadShowsTheLastRebuildAndReenables) {
    fake->hold();
    QWidget* window = open();
    ASSERT_TRUE(fake->waitUntilWaiting(1));
    auto* refresh = window->findChild<QPushButton*>("refreshButton");
    QTest::mouseClick(refresh, Qt::LeftButton);
    // Two waiting loads prove that the click started a second one beside the first instead of
    // queuing behind it.
    ASSERT_TRUE(fake->waitUntilWaiting(2));
    fake->release();
    QTRY_VERIFY_WITH_TIMEOUT(refresh->isEnabled() && !loading(window), 10000);
    // The first load to deliver may already satisfy the condition above. Waiting for both tasks
    // and then processing events lets a late result arrive, so a second set of sections would be
    // counted.
    EXPECT_TRUE(kv::waitForDetachedTasks(10s));
    QCoreApplication::processEvents();
    EXPECT_EQ(labelTexts(window, "sectionTitle").size(), 4) << "one set of sections";
    // Two loads of four inventories each: the superseded load still runs to its end.
    EXPECT_EQ(fake->calls().size(), 8u);
}

TEST_F(HwConfigWindowTest, CopyButtonsCopyExactlyTheValue) {
    QWidget* window = open();
    QTRY_VERIFY_WITH_TIMEOUT(!loading(window), 10000);
    std::map<QString, QString> copied;
    for (QWidget* row : window->findChildren<QWidget*>("row")) {
        auto* label = row->findChild<QLabel*>("rowLabel");
        auto* copy = row->findChild<QPushButton*>("copyButton");
        ASSERT_TRUE(label && copy && row->findChild<QLabel*>("value"));
        copy->click();
        // Keyed by label text, so when several rows share a label only the last one's value is
        // kept.
        copied[label->text()] = QApplication::clipboard()->text();
    }
    // The final dot belongs to the value and must survive copying.
    EXPECT_EQ(copied["Serial number:"], "0025_38B1_2150_2D41.");
    EXPECT_EQ(copied["C:"], "Windows — NTFS  475.9 GB");
    // Without a name there is no dash either; compare C:, where "Windows" comes first.
    EXPECT_EQ(copied["D:"], "NTFS  1 GB");
    EXPECT_EQ(copied["DNS Servers:"], "10.20.0.10, 10.20.0.11");
    EXPECT_EQ(copied["Performance / Efficiency cores:"], "2 / 8");
}

TEST_F(HwConfigWindowTest, CzechTexts) {
    fake->hold();
    QWidget* window = open("cs");
    EXPECT_EQ(window->windowTitle(), "Konfigurace hardware a sítě");
    EXPECT_EQ(labelTexts(window, "loadingLabel"), QStringList{"Načítám informace o hardware…"});
    EXPECT_EQ(window->findChild<QPushButton*>("refreshButton")->text(), "Obnovit");
    fake->release();
    QTRY_VERIFY_WITH_TIMEOUT(!loading(window), 10000);
    EXPECT_EQ(labelTexts(window, "sectionTitle"),
              (QStringList{"Procesor (CPU)", "Paměť (RAM)", "Úložiště", "Síťové adaptéry"}));
    EXPECT_TRUE(labelTexts(window, "rowLabel").contains("Fyzická jádra:"));
}

TEST_F(HwConfigWindowTest, MainWindowButtonOpensOneMoreWindowPerTap) {
    auto mainWindow = buildMainWindow(kv::config::AppConfig{}, log.shared(),
                                      testing::fakeWindowServices(network, fake));
    mainWindow->show();
    auto* button = mainWindow->findChild<QPushButton*>("hwconfigButton");
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    QTest::mouseClick(button, Qt::LeftButton);
    QList<QWidget*> windows;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        // The configuration windows are looked up among the top-level widgets by object name; the
        // visibility check leaves out any that are closed but not yet deleted.
        if (w->objectName() == "hwconfigWindow" && w->isVisible()) {
            windows << w;
        }
    }
    ASSERT_EQ(windows.size(), 2);
    for (QWidget* w : windows) {
        QTRY_VERIFY_WITH_TIMEOUT(!loading(w), 10000);
    }
    // Two windows, two loads: ten entries of this window in all.
    int opened = 0, inventory = 0;
    for (const std::string& e : log.events()) {
        opened += e == "hwconfig_window_opened" ? 1 : 0;
        inventory += (e == "cpu_info" || e == "memory_info" || e == "storage_info" ||
                      e == "hwconfig_adapters")
                         ? 1
                         : 0;
    }
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(inventory, 8);
}

TEST_F(HwConfigWindowTest, WindowsClosedWhileLoadingLeaveNoWindowOrThreadBehind) {
    // Starts from an idle task list, since the exact task and thread counts below would otherwise
    // include leftovers.
    ASSERT_TRUE(kv::waitForDetachedTasks(10s));
#ifdef __linux__
    const int threadsBefore = threadCount();
#endif
    fake->hold();
    constexpr int kWindows = 6;
    // QPointer turns null when its widget is destroyed, which makes the deletion observable
    // without touching freed memory.
    QList<QPointer<QWidget>> windows;
    for (int i = 0; i < kWindows; ++i) {
        windows << QPointer<QWidget>(open());
        // Windows 1, 3 and 5 are also refreshed during their first load, adding three loads to the
        // six: 6 + 6 / 2 = 9 tasks waiting at once.
        if (i % 2 == 1) {
            QTest::mouseClick(windows.back()->findChild<QPushButton*>("refreshButton"),
                              Qt::LeftButton);
        }
    }
    ASSERT_TRUE(fake->waitUntilWaiting(kWindows + kWindows / 2));
    EXPECT_EQ(kv::runningDetachedTasks(), kWindows + kWindows / 2);
    for (const QPointer<QWidget>& w : windows) {
        w->close();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (const QPointer<QWidget>& w : windows) {
        EXPECT_TRUE(w.isNull()) << "a closed window is deleted";
    }

    // The loads finish after their windows are gone: they log and their results are
    // dropped.
    fake->release();
    ASSERT_TRUE(kv::waitForDetachedTasks(10s));
    // Runs whatever the finished loads queued for the UI thread, now that their windows no longer
    // exist.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(kv::runningDetachedTasks(), 0);
#ifdef __linux__
    // Detached threads leave the task list a moment after their last statement.
    QTRY_COMPARE_WITH_TIMEOUT(threadCount(), threadsBefore, 5000);
#endif
    int cpuRecords = 0;
    for (const std::string& e : log.events()) {
        cpuRecords += e == "cpu_info" ? 1 : 0;
    }
    // One record per load, nine in all, so closing a window does not cancel its load.
    EXPECT_EQ(cpuRecords, kWindows + kWindows / 2);
    for (QWidget* w : QApplication::topLevelWidgets()) {
        EXPECT_NE(w->objectName(), "hwconfigWindow");
    }
}

TEST_F(HwConfigWindowTest, EventLoopEndsWhenTheLastWindowClosesWhileLoading) {
    fake->hold();
    auto mainWindow = buildMainWindow(kv::config::AppConfig{}, log.shared(),
                                      testing::fakeWindowServices(network, fake));
    mainWindow->show();
    QTest::mouseClick(mainWindow->findChild<QPushButton*>("hwconfigButton"), Qt::LeftButton);
    QPointer<QWidget> config;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == "hwconfigWindow") {
            config = w;
        }
    }
    ASSERT_FALSE(config.isNull());
    ASSERT_TRUE(fake->waitUntilWaiting(1));

    // The main window closes first; the configuration window keeps the loop running
    // until it is closed too, while its load still waits.
    bool mainClosedLoopRunning = false;
    QTimer::singleShot(0, mainWindow.get(), [&] { mainWindow->close(); });
    // Needs the loop to be alive 100 ms after the main window closed: had it ended with that
    // window, exec would return first and the flag would stay false.
    QTimer::singleShot(100, config, [&] {
        mainClosedLoopRunning = true;
        config->close();
    });
    const auto start = std::chrono::steady_clock::now();
    QApplication::exec();
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_TRUE(mainClosedLoopRunning);
    // The loop should end soon after the 100 ms timer; the bound leaves room for slow machines yet
    // catches a loop that waits for the held load.
    EXPECT_LT(took, 2s);
    EXPECT_EQ(kv::runningDetachedTasks(), 1) << "the load still waits";
    // The wait reports false on timeout, confirming that the load is still held; teardown releases
    // it.
    EXPECT_FALSE(kv::waitForDetachedTasks(50ms));
}

}  // namespace
}  // namespace kv::ui
