/*
 * Builds the main window over a fake network made to fail, then checks its texts per configured
 * language, its opening size and its divider; the application icon is checked without a window.
 * The window tests share one order: logger and fake network first, then the window, then its
 * destruction, and last the check that background tasks have finished.
 */
#include "ui/main_window.h"

#include <QLabel>
#include <QPushButton>
#include <QSplitter>

#include <gtest/gtest.h>

#include "panel_test_support.h"
#include "ui/icon_resource.h"
#include "ui_test_support.h"

namespace kv::ui {
namespace {

TEST(MainWindowTest, TitleButtonAndCardsFollowTheLanguage) {
    // The rows pin which spellings count as Czech: cz and cs_CZ do, while upper-case CS gets the
    // English texts, so ignoring case in the lookup would fail the last row.
    struct Case {
        std::string configured, button, deviceTitle, copyTooltip;
    } cases[] = {
        {"en", "Show Configuration", "Device Information", "Copy"},
        {"cz", "Zobrazit konfiguraci", "Informace o zařízení", "Kopírovat"},
        {"cs_CZ", "Zobrazit konfiguraci", "Informace o zařízení", "Kopírovat"},
        {"CS", "Show Configuration", "Device Information", "Copy"},
    };
    for (const auto& c : cases) {
        testing::FileLogger log;
        kv::config::AppConfig cfg;
        cfg.Language = c.configured;
        auto fake = testing::FakeNetwork::failing();
        auto window = buildMainWindow(cfg, log.logger(), testing::fakeWindowServices(fake));
        EXPECT_EQ(window->windowTitle().toStdString(), "Kelvora");
        auto* button = window->findChild<QPushButton*>("hwconfigButton");
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text().toStdString(), c.button);
        EXPECT_TRUE(button->isDefault()) << "the accent style";
        QStringList titles;
        for (auto* t : window->findChildren<QLabel*>("cardTitle")) {
            titles << t->text();
        }
        EXPECT_EQ(titles.size(), 3);
        EXPECT_TRUE(titles.contains(QString::fromStdString(c.deviceTitle))) << c.configured;
        const auto copyButtons = window->findChildren<QPushButton*>("copyButton");
        // Without this check the loop below would pass when no copy button is found.
        EXPECT_FALSE(copyButtons.isEmpty());
        for (auto* copy : copyButtons) {
            EXPECT_EQ(copy->toolTip().toStdString(), c.copyTooltip) << c.configured;
        }
        // Destroyed before the wait, so that no window is left to start further tasks while the
        // earlier ones finish.
        window.reset();
        EXPECT_TRUE(testing::finishBackgroundTasks(*fake));
    }
}

TEST(MainWindowTest, SizeAndFortySixtySplit) {
    testing::FileLogger log;
    auto fake = testing::FakeNetwork::failing();
    auto window =
        buildMainWindow(kv::config::AppConfig{}, log.logger(), testing::fakeWindowServices(fake));
    window->show();
    // The splitter's sizes are read only after the window is shown, when its layout has given the
    // panes their widths.
    ASSERT_TRUE(testing::waitForExposed(*window));
    EXPECT_EQ(window->size(), QSize(kMainWindowWidth, kMainWindowHeight));
    auto* split = window->findChild<QSplitter*>("mainSplit");
    ASSERT_NE(split, nullptr);
    EXPECT_EQ(split->orientation(), Qt::Horizontal);
    auto sizes = split->sizes();
    ASSERT_EQ(sizes.size(), 2);
    // The left pane's share of the two panes without the handle: widths of 400 and 600 give 0.4.
    // The tolerance of 0.02 absorbs rounding to whole pixels.
    double left = static_cast<double>(sizes[0]) / (sizes[0] + sizes[1]);
    EXPECT_NEAR(left, kDividerOffset, 0.02);
    // The divider can be moved by the user.
    split->setSizes({sizes[0] + sizes[1] - 300, 300});
    // The requested sizes keep the old sum, so the splitter has nothing to redistribute; a right
    // pane with a minimum width above 300 would fail here.
    EXPECT_EQ(split->sizes()[1], 300);
    window.reset();
    EXPECT_TRUE(testing::finishBackgroundTasks(*fake));
}

TEST(MainWindowTest, IconHasTheThreeSizes) {
    EXPECT_GT(appIconBytes().size(), 6u);
    QIcon icon = AppIcon();
    ASSERT_FALSE(icon.isNull());
    auto sizes = icon.availableSizes();
    EXPECT_TRUE(sizes.contains(QSize(16, 16)));
    EXPECT_TRUE(sizes.contains(QSize(32, 32)));
    EXPECT_TRUE(sizes.contains(QSize(64, 64)));
    // White lettering on blue: the corner is blue, the middle holds white.
    QImage image = icon.pixmap(QSize(64, 64)).toImage();
    QColor corner = image.pixelColor(2, 2);
    EXPECT_GT(corner.blue(), 150);
    EXPECT_LT(corner.red(), 100);
    bool hasWhite = false;
    // Scans the middle row and stops at the first near-white pixel; the threshold of 240 per
    // channel accepts slightly blended edges.
    for (int x = 0; x < 64 && !hasWhite; ++x) {
        QColor c = image.pixelColor(x, 32);
        hasWhite = c.red() > 240 && c.green() > 240 && c.blue() > 240;
    }
    EXPECT_TRUE(hasWhite);
}

}  // namespace
}  // namespace kv::ui
