// Using the windows without a mouse: Tab walks every control once, in the order the cards
// are laid out; the focused control is marked; Enter, Return and Space press buttons;
// Ctrl+C on a focused copy button copies its row; Escape closes the configuration window.

#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QSplitter>
#include <QTest>
#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <tuple>

#include <gtest/gtest.h>

#include "common/color_scheme.h"
#include "common/contrast.h"
#include "common/detached_tasks.h"
#include "fake_inventories.h"
#include "look_measure.h"
#include "panel_test_support.h"
#include "ui/hwconfig_window.h"
#include "ui/main_window.h"
#include "ui/ticket_notice_box.h"
#include "ui/window_theme.h"
#include "ui_test_support.h"

namespace kv::ui {
namespace {

using namespace std::chrono_literals;

QString describe(const QWidget* w) {
    if (w == nullptr) {
        return "(none)";
    }
    const QString name =
        w->accessibleName().isEmpty() ? w->property("text").toString() : w->accessibleName();
    return w->objectName() + " \"" + name + "\"";
}

QString describe(const QList<QWidget*>& widgets) {
    QStringList parts;
    for (const QWidget* w : widgets) {
        parts << describe(w);
    }
    return parts.join(" → ");
}

bool activate(QWidget& window) {
    QApplication::setActiveWindow(&window);
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window);
}

// The main window with a support card that has every kind of control (a ticket button, a
// self-service link and an extra link), measuring a stand-in network, shown and active.
// Closes every window it opened and waits for the background tasks at the end.
class ShownMainWindow {
  public:
    explicit ShownMainWindow(
        std::shared_ptr<testing::FakeNetwork> fake = testing::FakeNetwork::answering())
        : fake_(std::move(fake)) {
        kv::config::AppConfig cfg;
        cfg.Support.ProviderName = "Example IT";
        cfg.Support.Phones = {"+420 555 010 200"};
        cfg.Support.TicketURL = "mailto:help@example.com";
        cfg.Support.SelfServiceURL = "https://help.example.com/";
        cfg.Support.ExtraLinks = {{"Status page", "https://status.example.com/"}};
        window_ =
            buildMainWindow(cfg, log_.logger(), testing::fakeWindowServices(fake_, inventories_));
        window_->show();
        shown_ = testing::waitForExposed(*window_) && activate(*window_);
    }
    ~ShownMainWindow() {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w != window_.get()) {
                w->close();
            }
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        window_.reset();
        EXPECT_TRUE(testing::finishBackgroundTasks(*fake_));
    }
    bool shown() const { return shown_; }
    QWidget* window() const { return window_.get(); }
    template <class T>
    T* child(const char* name) const {
        return window_->findChild<T*>(name);
    }

  private:
    testing::FileLogger log_;
    std::shared_ptr<testing::FakeNetwork> fake_;
    std::shared_ptr<kv::services::testing::FakeInventories> inventories_ =
        std::make_shared<kv::services::testing::FakeInventories>();
    std::unique_ptr<QWidget> window_;
    bool shown_ = false;
};

// The focus stops Tab visits in `window`, once round, starting where the focus is.
QList<QWidget*> tabCycle(QWidget* window) {
    QList<QWidget*> visited;
    for (int i = 0; i < 500; ++i) {
        QWidget* focus = QApplication::focusWidget();
        if (focus != nullptr) {
            if (const qsizetype at = visited.indexOf(focus); at >= 0) {
                return visited.mid(at);
            }
            visited.append(focus);
        }
        QTest::keyClick(focus != nullptr ? focus : window, Qt::Key_Tab);
    }
    return {};
}

// Every control under `window` that the keyboard can reach now.
QSet<QWidget*> reachableControls(QWidget* window) {
    QSet<QWidget*> found;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if ((w->focusPolicy() & Qt::TabFocus) != 0 && w->isVisibleTo(window) && w->isEnabled()) {
            found.insert(w);
        }
    }
    return found;
}

// Where a control is laid out: its pane of the split (0 left), then its top and left
// edge in the pane's content, which do not move when the pane scrolls.
std::tuple<int, int, int> placeOf(const QSplitter& split, const QWidget* w) {
    for (int i = 0; i < split.count(); ++i) {
        auto* pane = qobject_cast<QScrollArea*>(split.widget(i));
        if (pane != nullptr && pane->widget()->isAncestorOf(w)) {
            const QPoint at = w->mapTo(pane->widget(), QPoint(0, 0));
            return {i, at.y(), at.x()};
        }
    }
    return {split.count(), 0, 0};
}

TEST(KeyboardTest, TabVisitsEveryControlOnceInTheOrderOfTheCards) {
    const struct {
        const char* name;
        bool ticketNotice;  // the notice of a ticket no mail program took, with its controls
    } cases[] = {{"cards as built", false}, {"with the ticket notice", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ShownMainWindow shown;
        ASSERT_TRUE(shown.shown());
        if (c.ticketNotice) {
            auto* notice = testing::widgetNamed<TicketNoticeBox>(shown.window(), "ticketNotice");
            ASSERT_NE(notice, nullptr);
            kv::support_card::TicketOutcome outcome;
            outcome.kind = kv::support_card::TicketOutcome::Kind::HandlerFailed;
            outcome.recipient = "help@example.com";
            outcome.hostname = "pc1";
            outcome.report = "report";
            outcome.cause = "no mail program";
            notice->showOutcome(outcome);
            ASSERT_NE(notice->findChild<QPushButton*>("ticketSaveButton"), nullptr);
        }
        QList<QWidget*> cycle = tabCycle(shown.window());
        ASSERT_FALSE(cycle.isEmpty());

        const QSet<QWidget*> reachable = reachableControls(shown.window());
        const QSet<QWidget*> visited(cycle.begin(), cycle.end());
        EXPECT_EQ(visited.size(), cycle.size()) << describe(cycle).toStdString();
        EXPECT_EQ(visited, reachable)
            << "visited: " << describe(cycle).toStdString()
            << "\nnot visited: " << describe((reachable - visited).values()).toStdString();

        // Once round from the first control of the left pane, the places only grow: the
        // left pane top to bottom, then the right one, left to right within a row.
        const auto* split = shown.child<QSplitter>("mainSplit");
        ASSERT_NE(split, nullptr);
        const auto first = std::min_element(cycle.begin(), cycle.end(), [&](auto* a, auto* b) {
            return placeOf(*split, a) < placeOf(*split, b);
        });
        std::rotate(cycle.begin(), first, cycle.end());
        for (qsizetype i = 1; i < cycle.size(); ++i) {
            EXPECT_LT(placeOf(*split, cycle[i - 1]), placeOf(*split, cycle[i]))
                << describe(cycle[i - 1]).toStdString() << " before "
                << describe(cycle[i]).toStdString() << "\nin " << describe(cycle).toStdString();
        }
        EXPECT_EQ(cycle.first()->objectName(), "copyButton") << "the device card's first row";
    }
}

TEST(KeyboardTest, EnterReturnAndSpacePressTheFocusedButton) {
    const struct {
        const char* button;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int presses;
    } cases[] = {
        {"copyButton", Qt::Key_Space, Qt::NoModifier, 1},
        {"copyButton", Qt::Key_Return, Qt::NoModifier, 1},
        {"copyButton", Qt::Key_Enter, Qt::KeypadModifier, 1},
        {"hwconfigButton", Qt::Key_Space, Qt::NoModifier, 1},
        {"hwconfigButton", Qt::Key_Return, Qt::NoModifier, 1},
        {"hwconfigButton", Qt::Key_Enter, Qt::KeypadModifier, 1},
        {"copyButton", Qt::Key_A, Qt::NoModifier, 0},
        {"hwconfigButton", Qt::Key_Down, Qt::NoModifier, 0},
    };
    ShownMainWindow shown;
    ASSERT_TRUE(shown.shown());
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.button) + " key " + std::to_string(c.key));
        auto* button = shown.child<QPushButton>(c.button);
        ASSERT_NE(button, nullptr);
        button->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), button);
        QSignalSpy pressed(button, &QPushButton::clicked);
        QTest::keyClick(button, c.key, c.modifiers);
        EXPECT_EQ(pressed.count(), c.presses);
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w != shown.window()) {
                w->close();  // the configuration windows the button opened
            }
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(activate(*shown.window()));
    }
}

TEST(KeyboardTest, CtrlCOnAFocusedCopyButtonCopiesItsRow) {
    // Each case finds the copy button to focus and the value label of its row.
    struct Row {
        QPushButton* copy = nullptr;
        QLabel* value = nullptr;
    };
    const struct {
        const char* name;
        std::function<Row(QWidget*)> find;
        bool copies;
    } cases[] = {
        {"device card's first row",
         [](QWidget* w) {
             QWidget* row = w->findChild<QLabel*>("caption")->parentWidget();
             return Row{row->findChild<QPushButton*>("copyButton"),
                        row->findChild<QLabel*>("value")};
         },
         true},
        {"diagnostics' outbound address",
         [](QWidget* w) {
             // The value's form: caption, value and copy button in the columns of a row.
             auto* value = w->findChild<QLabel*>("outboundValue");
             auto* grid = qobject_cast<QGridLayout*>(value->parentWidget()->layout());
             int row = 0, column = 0, rows = 0, columns = 0;
             grid->getItemPosition(grid->indexOf(value), &row, &column, &rows, &columns);
             return Row{qobject_cast<QPushButton*>(grid->itemAtPosition(row, 2)->widget()), value};
         },
         true},
        // Not a copy button: Ctrl+C leaves the clipboard alone.
        {"configuration button",
         [](QWidget* w) {
             return Row{w->findChild<QPushButton*>("hwconfigButton"), nullptr};
         },
         false},
    };
    ShownMainWindow shown;
    ASSERT_TRUE(shown.shown());
    auto* outbound = shown.child<QLabel>("outboundValue");
    ASSERT_NE(outbound, nullptr);
    const QString resolving = outbound->text();
    ASSERT_TRUE(QTest::qWaitFor([&] { return outbound->text() != resolving; }, 10000));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Row row = c.find(shown.window());
        ASSERT_NE(row.copy, nullptr);
        QApplication::clipboard()->setText("before");
        row.copy->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), row.copy);
        QTest::keyClick(row.copy, Qt::Key_C, Qt::ControlModifier);
        const QString expected = c.copies ? row.value->text() : QString("before");
        EXPECT_EQ(QApplication::clipboard()->text(), expected);
        EXPECT_NE(expected, "");
    }
}

// The configuration window over stand-in inventories, active and done loading; null
// when it did not get there.
QPointer<QWidget> showLoadedConfigurationWindow(testing::FileLogger& log) {
    auto inventories = std::make_shared<kv::services::testing::FakeInventories>();
    QPointer<QWidget> window = showHardwareConfigWindow("en", log.logger(), inventories);
    const bool loaded =
        activate(*window) &&
        QTest::qWaitFor([&] { return window->findChild<QLabel*>("loadingLabel") == nullptr; },
                        10000);
    return loaded ? window : QPointer<QWidget>();
}

TEST(KeyboardTest, CtrlCInTheConfigurationWindowCopiesTheFocusedRow) {
    testing::FileLogger log;
    QPointer<QWidget> window = showLoadedConfigurationWindow(log);
    ASSERT_TRUE(window);
    const QList<QWidget*> rows = window->findChildren<QWidget*>("row");
    ASSERT_GE(rows.size(), 3);
    // The first, a middle and the last row.
    for (QWidget* row : {rows.first(), rows[rows.size() / 2], rows.last()}) {
        auto* copy = row->findChild<QPushButton*>("copyButton");
        auto* value = row->findChild<QLabel*>("value");
        ASSERT_TRUE(copy && value);
        QApplication::clipboard()->setText("before");
        copy->setFocus(Qt::TabFocusReason);
        QTest::keyClick(copy, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QApplication::clipboard()->text(), value->text())
            << row->findChild<QLabel*>("rowLabel")->text().toStdString();
    }
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(kv::waitForDetachedTasks(10s));
}

TEST(KeyboardTest, EscapeClosesTheConfigurationWindowButNotTheMainWindow) {
    const struct {
        const char* focus;  // the control with the focus; nullptr: none
    } cases[] = {{"refreshButton"}, {"copyButton"}, {nullptr}};
    ShownMainWindow shown;
    ASSERT_TRUE(shown.shown());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.focus ? c.focus : "no focus");
        testing::FileLogger log;
        QPointer<QWidget> window = showLoadedConfigurationWindow(log);
        ASSERT_TRUE(window);
        QWidget* target = window;
        if (c.focus != nullptr) {
            target = window->findChild<QPushButton*>(c.focus);
            ASSERT_NE(target, nullptr);
            target->setFocus(Qt::TabFocusReason);
        } else if (QWidget* focus = window->focusWidget()) {
            focus->clearFocus();
        }
        QTest::keyClick(target, Qt::Key_Escape);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(window.isNull()) << "closed and deleted";
        EXPECT_TRUE(kv::waitForDetachedTasks(10s));
    }
    ASSERT_TRUE(activate(*shown.window()));
    QTest::keyClick(shown.window(), Qt::Key_Escape);
    EXPECT_TRUE(shown.window()->isVisible());
}

// The share of the outermost two pixels of `image` within 16 of `mark` in each channel.
double ringShare(const QImage& image, QColor mark) {
    int near = 0, all = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (x >= 2 && y >= 2 && x < image.width() - 2 && y < image.height() - 2) {
                continue;
            }
            const QColor p = image.pixelColor(x, y);
            ++all;
            near += std::abs(p.red() - mark.red()) <= 16 &&
                    std::abs(p.green() - mark.green()) <= 16 &&
                    std::abs(p.blue() - mark.blue()) <= 16;
        }
    }
    return all > 0 ? static_cast<double>(near) / all : 0;
}

TEST(KeyboardTest, TheFocusedControlIsMarked) {
    const struct {
        kv::ColorScheme scheme;
        const char* control;
        const char* mark;  // the colour that marks its edge when it has the focus
    } cases[] = {
        {kv::ColorScheme::light, "copyButton", "#2563EB"},
        {kv::ColorScheme::light, "hwconfigButton", "#111827"},
        {kv::ColorScheme::light, "ticketButton", "#111827"},
        {kv::ColorScheme::light, "supportLink", "#DBEAFE"},
        // On the dark cards and window a dark ring or a pale link background would hide
        // the mark or the link's light text.
        {kv::ColorScheme::dark, "copyButton", "#60A5FA"},
        {kv::ColorScheme::dark, "hwconfigButton", "#F9FAFB"},
        {kv::ColorScheme::dark, "ticketButton", "#F9FAFB"},
        {kv::ColorScheme::dark, "supportLink", "#1E3A8A"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.control) +
                     (c.scheme == kv::ColorScheme::dark ? " (dark)" : " (light)"));
        applyColorScheme(*qApp, c.scheme);
        ShownMainWindow shown;
        ASSERT_TRUE(shown.shown());
        auto* control = shown.child<QPushButton>(c.control);
        ASSERT_NE(control, nullptr);
        auto picture = [&] {
            QCoreApplication::processEvents();
            return shown.window()
                ->grab(QRect(control->mapTo(shown.window(), QPoint(0, 0)), control->size()))
                .toImage();
        };
        control->clearFocus();
        const QImage plain = picture();
        control->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(control->hasFocus());
        const QImage focused = picture();
        EXPECT_EQ(plain.size(), focused.size()) << "the mark does not change the size";
        EXPECT_LT(ringShare(plain, QColor(c.mark)), 0.1);
        EXPECT_GT(ringShare(focused, QColor(c.mark)), 0.6);
        if (std::string_view(c.control) == "supportLink") {
            // The link's text stays readable on its focus background: its strongest drawn
            // pixel against the mark.
            EXPECT_GE(testing::strongestInk(focused, focused.rect(), QColor(c.mark).rgb()),
                      kv::kMinimumTextContrast);
        }
    }
    applyColorScheme(*qApp, kv::ColorScheme::light);
}

}  // namespace
}  // namespace kv::ui
