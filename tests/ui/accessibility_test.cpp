// What screen readers are told about the windows: every control and every label with
// text has an accessible name, read through Qt's accessibility interfaces as the
// platform bridge reads them; copy buttons, indicators and the banner say what they are.

#include <QAccessible>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QTest>
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "catalog/i18n.h"
#include "common/detached_tasks.h"
#include "fake_inventories.h"
#include "panel_test_support.h"
#include "ui/hwconfig_window.h"
#include "ui/main_window.h"
#include "ui/status_banner.h"
#include "ui/status_indicator.h"
#include "ui_test_support.h"

namespace kv::ui {
namespace {

using namespace std::chrono_literals;

// Goes through the accessible interface instead of the widget's own accessibleName, so a name that
// Qt derives, such as a label's text, counts as well. An object without an interface gives an
// empty string, which fails a comparison with an expected name instead of crashing the test.
QString accessibleText(QObject* object, QAccessible::Text kind) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(object);
    return iface != nullptr ? iface->text(kind) : QString();
}

// The showing controls under `root` that a screen reader could not name: buttons, links,
// boxes and entries without a name, and labels whose text is not empty but whose name is
// (an indicator is a label with no text of its own).
QStringList unnamedControls(QAccessibleInterface* iface, int depth = 0) {
    QStringList found;
    // An invisible node ends the walk for its whole subtree, so controls on something hidden are
    // not reported. The depth limit is a stop for the recursion: the root is level 0, and nodes
    // below level 60 are not checked.
    if (iface == nullptr || depth > 60 || iface->state().invisible) {
        return found;
    }
    const QAccessible::Role role = iface->role();
    const bool control = role == QAccessible::PushButton || role == QAccessible::CheckBox ||
                         role == QAccessible::RadioButton || role == QAccessible::Link ||
                         role == QAccessible::ComboBox || role == QAccessible::EditableText;
    bool needsName = control;
    if (role == QAccessible::StaticText) {
        // A QLabel can be excused because its text can be looked at: an empty or blank label
        // passes without a name. Static text that belongs to any other object has no such text to
        // compare, so it must have a name.
        auto* label = qobject_cast<QLabel*>(iface->object());
        needsName = label == nullptr || !label->text().trimmed().isEmpty();
    }
    // Trimmed, so a name made of spaces counts as missing.
    if (needsName && iface->text(QAccessible::Name).trimmed().isEmpty()) {
        // The role number and object name end up in the failure message. An interface need not
        // stand for a QObject, hence the null check before objectName().
        found << QString("role %1 object \"%2\"")
                     .arg(int(role))
                     .arg(iface->object() ? iface->object()->objectName() : QString());
    }
    // The descent goes on below a control that has already been reported, so one run lists all the
    // unnamed controls it reaches, parents before their children.
    for (int i = 0; i < iface->childCount(); ++i) {
        found << unnamedControls(iface->child(i), depth + 1);
    }
    return found;
}

// The copy button and the value of the infoRow whose caption reads `caption`.
struct InfoRow {
    QPushButton* copy = nullptr;
    QLabel* value = nullptr;
};
InfoRow infoRowCaptioned(const QWidget* root, const QString& caption) {
    // The caption is compared exactly as displayed, colon and language included, and the first
    // match wins. Button and value are looked up under the caption's parent, so both belong to the
    // same row.
    for (QLabel* label : root->findChildren<QLabel*>("caption")) {
        if (label->text() == caption) {
            QWidget* row = label->parentWidget();
            return {row->findChild<QPushButton*>("copyButton"), row->findChild<QLabel*>("value")};
        }
    }
    // Both pointers stay null when no caption matches; the caller asserts on them before using
    // them.
    return {};
}

TEST(AccessibilityTest, MainWindowControlsAreNamedInTheWindowsLanguage) {
    const struct Case {
        const char* lang;
        bool measured;  // after the first checks, or while they still wait
        const char* copyHostname;
        const char* hostnameDescription;
        const char* googleIndicator;
        const char* bannerGlyph;
    } cases[] = {
        {"en", true, "Copy Hostname", "Hostname", "Google: good, 23 ms", "Status: good"},
        {"cs", true, "Kopírovat Počítač", "Počítač", "Google: v pořádku, 23 ms", "Stav: v pořádku"},
        {"en", false, "Copy Hostname", "Hostname", "Google: waiting, …", "Status: waiting"},
    };
    for (const Case& c : cases) {
        // The language alone would not tell the cases apart, because "en" runs twice: once
        // measured and once waiting.
        SCOPED_TRACE(std::string(c.lang) + (c.measured ? " measured" : " waiting"));
        testing::FileLogger log;
        // The answering network lets the first checks finish; the slow one keeps them open, so the
        // third case finds the indicator at "waiting, …" and the banner still without a result.
        auto fake = c.measured ? testing::FakeNetwork::answering() : testing::FakeNetwork::slow();
        // Set before the window is built, so that the first ping already takes 23 ms, the number
        // in the expected "Google: good, 23 ms".
        fake->change([](testing::FakeAnswers& a) { a.pingTime = 23ms; });
        kv::config::AppConfig cfg;
        cfg.Language = c.lang;
        // The support entries are filled in so that the controls the window makes from them are
        // part of the walk below; with an empty configuration they could not be checked.
        cfg.Support.ProviderName = "Example IT";
        cfg.Support.Phones = {"+420 555 010 200"};
        cfg.Support.TicketURL = "mailto:help@example.com";
        cfg.Support.SelfServiceURL = "https://help.example.com/";
        cfg.Support.ExtraLinks = {{"Status page", "https://status.example.com/"}};
        auto window = buildMainWindow(cfg, log.logger(), testing::fakeWindowServices(fake));
        window->show();
        ASSERT_TRUE(testing::waitForExposed(*window));
        auto* banner = testing::widgetNamed<StatusBanner>(window.get(), "statusBanner");
        ASSERT_NE(banner, nullptr);
        const QList<StatusIndicator*> indicators =
            testing::widgetsNamed<StatusIndicator>(window.get(), "statusIndicator");
        const QList<QLabel*> pingNames = window->findChildren<QLabel*>("pingName");
        // An indicator is found by the position of its ping name, so Google's index is usable only
        // when both lists have the same length.
        ASSERT_EQ(indicators.size(), pingNames.size());
        const qsizetype google =
            pingNames.indexOf(*std::find_if(pingNames.begin(), pingNames.end(),
                                            [](const QLabel* l) { return l->text() == "Google"; }));
        if (c.measured) {
            // The answers come from background tasks and reach the banner through the event loop,
            // so the test has to wait with the loop running. Leaving statusUnknown means that the
            // first result is in.
            EXPECT_TRUE(QTest::qWaitFor(
                [&] { return banner->level() != kv::diagnostics_panel::statusUnknown; }, 10000));
        }

        const QStringList unnamed =
            unnamedControls(QAccessible::queryAccessibleInterface(window.get()));
        EXPECT_TRUE(unnamed.isEmpty()) << unnamed.join("; ").toStdString();

        // The caption comes from the catalog in the case's language, so the same lookup finds the
        // row in English and in Czech.
        const QString hostnameCaption =
            QString::fromStdString(kv::catalog::tr(c.lang, "device_hostname_key"));
        const InfoRow hostname = infoRowCaptioned(window.get(), hostnameCaption);
        ASSERT_TRUE(hostname.copy && hostname.value);
        EXPECT_EQ(accessibleText(hostname.copy, QAccessible::Name), c.copyHostname);
        EXPECT_FALSE(accessibleText(hostname.copy, QAccessible::Description).isEmpty());
        // The value is named by its own text and described by its caption, so a reader can say
        // both "what it is" and "what it belongs to".
        EXPECT_EQ(accessibleText(hostname.value, QAccessible::Name), hostname.value->text());
        EXPECT_EQ(accessibleText(hostname.value, QAccessible::Description), c.hostnameDescription);

        EXPECT_EQ(accessibleText(indicators[google], QAccessible::Name), c.googleIndicator);
        EXPECT_EQ(QAccessible::queryAccessibleInterface(indicators[google])->role(),
                  QAccessible::StaticText);
        // The banner as a whole is named by its message. The glyph is a bare symbol, so it carries
        // a name in words, such as "Status: good".
        EXPECT_EQ(accessibleText(banner, QAccessible::Name), banner->messageLabel()->text());
        EXPECT_EQ(accessibleText(banner->glyphLabel(), QAccessible::Name), c.bannerGlyph);
        // Cards are named by their titles.
        for (QLabel* title : window->findChildren<QLabel*>("cardTitle")) {
            EXPECT_EQ(accessibleText(title->parentWidget(), QAccessible::Name), title->text());
        }
        // The window goes first, so that its schedule can start no further work; then the tasks
        // still running are brought to an end before the next case builds its own window.
        window.reset();
        EXPECT_TRUE(testing::finishBackgroundTasks(*fake));
    }
}

// Screen readers read a container's children in their order: the left pane first, then
// the right one, as on the screen.
TEST(AccessibilityTest, PanesAreReadLeftToRight) {
    testing::FileLogger log;
    auto fake = testing::FakeNetwork::failing();
    auto window =
        buildMainWindow(kv::config::AppConfig{}, log.logger(), testing::fakeWindowServices(fake));
    window->show();
    ASSERT_TRUE(testing::waitForExposed(*window));
    auto* split = window->findChild<QSplitter*>("mainSplit");
    ASSERT_NE(split, nullptr);
    // Guards the calls to widget(0) and widget(1) below, which give null for an index that does
    // not exist.
    ASSERT_EQ(split->count(), 2);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(split);
    ASSERT_NE(iface, nullptr);
    const int left = iface->indexOfChild(QAccessible::queryAccessibleInterface(split->widget(0)));
    const int right = iface->indexOfChild(QAccessible::queryAccessibleInterface(split->widget(1)));
    // indexOfChild gives -1 for something that is not a child. A left index of at least 0 proves
    // that the left pane is listed, and left < right then proves the same for the right one.
    EXPECT_GE(left, 0);
    EXPECT_LT(left, right);
    window.reset();
    EXPECT_TRUE(testing::finishBackgroundTasks(*fake));
}

TEST(AccessibilityTest, ConfigurationWindowControlsAreNamed) {
    const struct {
        const char* lang;
        const char* copyProcessor;
    } cases[] = {{"en", "Copy Processor"}, {"cs", "Kopírovat Procesor"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lang);
        testing::FileLogger log;
        auto inventories = std::make_shared<kv::services::testing::FakeInventories>();
        // The window has no owner here and is deleted after it closes, so the test holds it by a
        // QPointer, which turns null at that moment instead of dangling.
        QPointer<QWidget> window = showHardwareConfigWindow(c.lang, log.logger(), inventories);
        // The loading label disappears once the inventories have been shown. Walking the window
        // earlier would check the loading state and find no "Processor" row.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return window->findChild<QLabel*>("loadingLabel") == nullptr; }, 10000));
        const QStringList unnamed =
            unnamedControls(QAccessible::queryAccessibleInterface(window.data()));
        EXPECT_TRUE(unnamed.isEmpty()) << unnamed.join("; ").toStdString();
        // All copy names are collected and searched, so the test does not depend on where the
        // processor row stands, and a failure prints the names that were found.
        QStringList copyNames;
        for (QPushButton* copy : window->findChildren<QPushButton*>("copyButton")) {
            copyNames << accessibleText(copy, QAccessible::Name);
        }
        EXPECT_TRUE(copyNames.contains(c.copyProcessor)) << copyNames.join(", ").toStdString();
        window->close();
        // A deferred deletion waits for the event loop. Sending those events here deletes the
        // closed window now, before the wait for the tasks and before the next case opens its own.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(kv::waitForDetachedTasks(10s));
    }
}

}  // namespace
}  // namespace kv::ui
