// The main window's look: the application style sheet, the minimum size below which
// nothing is clipped, and long values at the default size.
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

#include "panel_test_support.h"
#include "ui/eliding_label.h"
#include "ui/main_window.h"
#include "ui/status_banner.h"
#include "ui/style_sheet.h"
#include "ui_test_support.h"

namespace kv::ui {
namespace {

struct ShownWindow {
    explicit ShownWindow(const std::string& language) : fake(testing::FakeNetwork::failing()) {
        kv::config::AppConfig cfg;
        cfg.Language = language;
        window = buildMainWindow(cfg, log.logger(), testing::fakeWindowServices(fake));
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        // The first measurements shown: their texts are part of the content whose
        // narrowest form the window's minimum follows.
        auto* banner = testing::widgetNamed<StatusBanner>(window.get(), "statusBanner");
        EXPECT_TRUE(QTest::qWaitFor(
            [banner] { return banner->level() != kv::diagnostics_panel::statusUnknown; }, 10000));
        QTest::qWait(30);  // layouts settle
    }
    ~ShownWindow() {
        window.reset();
        EXPECT_TRUE(testing::finishBackgroundTasks(*fake));
    }
    void resizeTo(int width, int height) {
        window->resize(width, height);
        // Layouts settle: the window's size and its panes' stay the same for 30 ms (a
        // resize passes through the splitter and both panes in several posted steps).
        const auto sizes = [this] {
            QList<QSize> all{window->size()};
            for (const QWidget* pane : window->findChildren<QWidget*>("pane")) {
                all << pane->size();
            }
            return all;
        };
        QList<QSize> before;
        for (int i = 0; i < 60 && sizes() != before; ++i) {
            before = sizes();
            QTest::qWait(30);
        }
    }
    // The part of `w` that its scroll pane shows, in window coordinates.
    QRect visiblePart(const QWidget* w) const {
        QRect shown = QRect(w->mapTo(window.get(), QPoint(0, 0)), w->size());
        for (const QWidget* p = w->parentWidget(); p != nullptr && p != window.get();
             p = p->parentWidget()) {
            shown &= QRect(p->mapTo(window.get(), QPoint(0, 0)), p->size());
        }
        return shown;
    }

    std::shared_ptr<testing::FakeNetwork> fake;
    testing::FileLogger log;
    std::unique_ptr<QWidget> window;
};

TEST(MainWindowLookTest, StyleSheetLoadedOnceFromItsFile) {
    ShownWindow shown("en");
    const QString sheet = qApp->styleSheet();
    EXPECT_EQ(sheet, applicationStyleSheet());
    EXPECT_TRUE(sheet.contains("QFrame#card")) << "cards are styled";
    EXPECT_TRUE(sheet.contains("#E5E7EB")) << "separators in the banner's grey";
    // Cards paint white on the grey window.
    QImage image = shown.window->grab().toImage();
    auto* card = shown.window->findChild<QWidget*>("card");
    ASSERT_NE(card, nullptr);
    const QPoint inCard = card->mapTo(shown.window.get(), QPoint(card->width() / 2, 4));
    const QPoint outside = card->mapTo(shown.window.get(), QPoint(card->width() / 2, -3));
    EXPECT_EQ(image.pixelColor(inCard).name(), "#ffffff");
    EXPECT_EQ(image.pixelColor(outside).name(), "#f3f4f6");
}

TEST(MainWindowLookTest, NothingClippedAtTheMinimumSizeInEitherLanguage) {
    for (const char* language : {"en", "cs"}) {
        ShownWindow shown(language);
        const QSize minimum = shown.window->minimumSize();
        EXPECT_GT(minimum.width(), 360) << "360 px cut the titles before";
        EXPECT_LT(minimum.width(), 700) << "yet the window can be made narrow";
        for (QSize asked : {QSize(360, 300), minimum, QSize(1600, 900)}) {
            shown.resizeTo(asked.width(), asked.height());
            EXPECT_GE(shown.window->width(), minimum.width());
            for (auto* title : shown.window->findChildren<QLabel*>("cardTitle")) {
                EXPECT_GE(title->width(), title->sizeHint().width())
                    << language << " " << title->text().toStdString() << " at " << asked.width();
                EXPECT_EQ(shown.visiblePart(title).width(), title->width())
                    << language << " " << title->text().toStdString();
            }
            for (auto* button : shown.window->findChildren<QPushButton*>("copyButton")) {
                EXPECT_TRUE(button->isVisible());
                EXPECT_GT(button->width(), 10);
                EXPECT_EQ(shown.visiblePart(button).width(), button->width())
                    << language << " copy button cut at " << asked.width();
            }
        }
    }
}

TEST(MainWindowLookTest, HostNameAndLongOsTextWholeAtTheDefaultSize) {
    ShownWindow shown("en");
    ASSERT_EQ(shown.window->size(), QSize(kMainWindowWidth, kMainWindowHeight));
    auto values = testing::widgetsNamed<ElidingLabel>(shown.window.get(), "value");
    ASSERT_GE(values.size(), 2);
    const struct {
        int row;
        QString text;
    } cases[] = {
        {0, "DESKTOP-7Q2M4KD"},
        {1, "Microsoft Windows 11 Pro, 64 bit, build 22631.4460"},
    };
    for (const auto& c : cases) {
        ElidingLabel* label = values[c.row];
        label->setFullText(c.text);
        QTest::qWait(10);
        EXPECT_GE(label->contentsRect().width(), label->fontMetrics().horizontalAdvance(c.text))
            << c.text.toStdString() << " does not fit";
    }
    // Made narrow, the same text is elided; its tooltip and copy still hold all of it.
    shown.resizeTo(shown.window->minimumWidth(), 500);
    ElidingLabel* os = values[1];
    EXPECT_LT(os->contentsRect().width(), os->fontMetrics().horizontalAdvance(os->text()));
    EXPECT_EQ(os->toolTip(), cases[1].text);
}

}  // namespace
}  // namespace kv::ui
